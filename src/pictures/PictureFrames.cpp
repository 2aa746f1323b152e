#include "pictures/PictureFrames.h"

#include "pictures/PictureStore.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

// The text rule of picture frames: bytes 32 to 253 are characters, every
// other byte is consumed and dropped (CR and LF too).
void AppendTextByte(std::string& text, uint8_t b) {
    if (b >= 32 && b <= 253) AppendCp1252(text, b);
}

std::string ReadZeroEnded(TInputFile& file) {
    std::string text;
    for (uint8_t b; (b = file.ReadByte()) != 0;) AppendTextByte(text, b);
    return text;
}

// A description ends at its encoding's terminator. UTF-16 (encodings 1 and 2)
// ends at a zero pair on a character boundary: a single zero byte there is
// half of a letter, and taking it for the end would leave the rest of the
// description to be read as picture data.
std::string ReadDescription(TInputFile& file, int32_t encoding) {
    if (encoding != 1 && encoding != 2) return ReadZeroEnded(file);
    std::string text;
    for (;;) {
        const uint8_t a = file.ReadByte();
        const uint8_t b = file.ReadByte();
        if (a == 0 && b == 0) return text;
        AppendTextByte(text, a);
        AppendTextByte(text, b);
    }
}

// Whether the body is to be read. One above the bound is skipped with a
// message. A negative size (a size field of 2 GB or more) cannot be skipped:
// the file stays at the body's first byte, from where the caller goes on.
bool BodyTaken(TForm1& form, int32_t size) {
    if (size > MaxPictureBytes) {
        form.host.ShowMessage("Image trop grosse > 500Ko");
        form.InputFile.Skip(size);
        return false;
    }
    return size >= 0;
}

int32_t RemainingBytes(const TInputFile& file, int32_t size, int64_t start) {
    return static_cast<int32_t>(size - (file.Position() - start));
}

}  // namespace

void ReadApicFrame(TForm1& form, int32_t size, std::string& text) {
    text = "Problème Image";
    if (!BodyTaken(form, size)) return;
    TInputFile& file = form.InputFile;
    const int64_t start = file.Position();

    const int32_t encoding = ReadNumber(file, 1, fmHex);
    std::string mime;
    if (form.Id3v2Version == 2) {
        // ID3v2.2 PIC: a three-letter image format, no terminator.
        for (int i = 0; i < 3; ++i) AppendTextByte(mime, file.ReadByte());
    } else {
        mime = ReadZeroEnded(file);
    }
    ReadField(file, 1, fmHex);  // picture type: every type has a description
    const std::string description = ReadDescription(file, encoding);

    const int32_t count = RemainingBytes(file, size, start);
    text = description.empty() ? mime : mime + " - " + description;
    ShowPicture(form, count, mime);
}

void ReadAsfPicture(TForm1& form, int32_t size, std::string& text) {
    text = "Problème Image";
    if (!BodyTaken(form, size)) return;
    TInputFile& file = form.InputFile;
    const int64_t start = file.Position();

    const std::string mime = ReadZeroEnded(file);
    ReadField(file, 2, fmHexRev);  // picture type and an empty description's terminator

    const int32_t count = RemainingBytes(file, size, start);
    text = mime;
    ShowPicture(form, count, mime);
}

}  // namespace sondeur
