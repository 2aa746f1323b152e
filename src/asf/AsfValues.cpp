#include "asf/AsfValues.h"

#include "shell/ReadField.h"

namespace sondeur {

int32_t ReadLittleEndian(TInputFile& file, int32_t bytes) { return HexToInt(ReadField(file, bytes, fmHexRev)); }

std::string ReadAsfValue(TInputFile& file, int32_t type, int32_t length, AsfValueTypes types) {
    switch (type) {
        case 0:  // UTF-16LE text: the zero high bytes of Latin-1 characters drop out
            return ReadField(file, length, fmText);
        case 1:  // byte array
            return ReadField(file, length, fmHexPacked);
        case 2:  // BOOL
            return HexToInt(ReadField(file, length, fmHexRev)) != 0 ? "OUI" : "NON";
        case 3:  // DWORD, signed as the 32-bit conversion gives it
            return IntToStr(HexToInt(ReadField(file, length, fmHexRev)));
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
    const int32_t count = ReadLittleEndian(form.InputFile, 2);
    form.Memo1.Add("Nombre d'info = " + IntToStr(count));
    return count;
}

}  // namespace sondeur
