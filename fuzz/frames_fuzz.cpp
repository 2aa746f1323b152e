// The picture frame readers over a file made of the input. The first byte
// picks the reader (ID3v2.2 PIC, ID3v2.3/2.4 APIC, an ASF value's APIC); the
// second either gives the size as the file's length less a few bytes, or
// (high bit set) says the next four bytes hold it, as a size field would.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

#include "FuzzInput.h"
#include "io/RecordingHost.h"
#include "pictures/PictureFrames.h"
#include "form/Unit1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t reader = data[0] % 3;
    const uint8_t sizing = data[1];
    data += 2;
    size -= 2;
    int32_t bodySize;
    if (sizing & 0x80) {
        if (size < 4) return 0;
        uint32_t raw;
        std::memcpy(&raw, data, 4);
        bodySize = static_cast<int32_t>(raw);
        data += 4;
        size -= 4;
    } else {
        bodySize = static_cast<int32_t>(size) - (sizing & 0x7F);
    }
    const std::string path = sondeur::fuzz::WriteInput(data, size, "x.mp3");
    sondeur::RecordingHost host;
    sondeur::TForm1 form(host);
    std::string text;
    try {
        form.InputFile.Open(path);
        if (reader == 2)
            sondeur::ReadAsfPicture(form, bodySize, text);
        else
            sondeur::ReadApicFrame(form, bodySize, text, reader == 0 ? 2 : 3);
    } catch (const std::exception&) {
        // Reads past the end and bad fields end a frame with an error, as
        // they end the analysis that called the reader.
    }
    return 0;
}
