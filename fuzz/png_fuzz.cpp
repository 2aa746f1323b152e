// PNG decoding of any bytes, as ShowPicture hands a picture to it.
#include <cstddef>
#include <cstdint>

#include "pictures/PngUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sondeur::TBitmap bitmap;
    try {
        sondeur::LoadPngData(data, size, true, bitmap);
    } catch (const sondeur::PngError&) {
    }
    return 0;
}
