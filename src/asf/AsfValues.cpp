#include "asf/AsfValues.h"

#include "io/ReadField.h"

namespace sondeur {


std::string ReadAsfValue(TInputFile& file, int32_t type, int32_t length, AsfValueTypes types) {
    switch (type) {
        case 0:  // UTF-16LE text: the zero high bytes of Latin-1 characters drop out
            return ReadField(file, length, fmText);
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

int32_t BeginValueList(TForm1& form, std::string_view objectName, std::string_view title) {
    form.Memo2.Add(objectName);
    form.Memo1.Add(title);
    form.Memo1.Add(" ");
    const int32_t count = ReadNumber(form.InputFile, 2, fmHexRev);
    form.Memo1.Add("Nombre d'info = " + IntToStr(count));
    return count;
}

}  // namespace sondeur
