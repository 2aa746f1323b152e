// PNG decoding of any bytes, as ShowPicture hands a picture file to it.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "pictures/PngUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = sondeur::fuzz::WriteInput(data, size, "x.png");
    sondeur::TBitmap bitmap;
    try {
        sondeur::LoadPngFile(path, bitmap);
    } catch (const sondeur::PngError&) {
    }
    return 0;
}
