#include "asf/AsfValues.h"

#include "pictures/PictureFrames.h"
#include "io/ReadField.h"
#include "io/Text.h"

namespace sondeur {

std::string ReadAsfString(TInputFile& file, int32_t length) {
    return DecodeText(ReadField(file, length, fmBytes), TextEncoding::Utf16Le);
}

std::string ReadAsfValue(TInputFile& file, int32_t type, int32_t length, AsfValueTypes types) {
    switch (type) {
        case 0:  // UTF-16LE text
            return ReadAsfString(file, length);
        case 1:  // byte array
            return ReadField(file, length, fmHexPacked);
        case 2:  // BOOL
            return ReadNumber(file, length, fmHexRev) != 0 ? "OUI" : "NON";
        case 3:  // DWORD, signed as the 32-bit conversion gives it
            return IntToStr(ReadNumber(file, length, fmHexRev));
        case 6:
            if (types == AsfValueTypes::MetadataLibrary)  // GUID
                return ReadField(file, length, fmHexPacked);
            [[fallthrough]];
        default:  // QWORD, WORD and unknown types: the digits, most significant first
            return ReadField(file, length, fmHexRev);
    }
}

std::string ReadNamedAsfValue(TForm1& form, std::string_view name, int32_t type, int32_t length,
                              AsfValueTypes types) {
    std::string cover;
    if (type == 1 && name == "WM/Picture" && ReadWmPicture(form, length, cover)) return cover;
    return ReadAsfValue(form.InputFile, type, length, types);
}

int32_t BeginValueList(TForm1& form, std::string_view objectName, std::string_view title) {
    form.Memo2.Add(objectName);
    form.Memo1.Add(title);
    form.Memo1.Add(" ");
    const int32_t count = ReadNumber(form.InputFile, 2, fmHexRev);
    form.Memo1.Add("Nombre d'info = " + IntToStr(count));
    return count;
}

}  // namespace sondeur
