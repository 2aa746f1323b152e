// The Metadata Library object, the per-stream and per-language counterpart
// of the Extended Content Description, into the left pane.
#include "asf/AsfValues.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

void TForm1::metadatalibrairy() {
    const int32_t count = BeginValueList(*this, " Meta Data Librairy", "MetaDataLibrairy");
    for (int32_t i = 0; i < count; ++i) {
        ReadField(InputFile, 4, fmHex);  // language list index and stream number
        const int32_t nameLength = ReadNumber(InputFile, 2, fmHexRev);
        const int32_t type = ReadNumber(InputFile, 2, fmHexRev);
        const int32_t dataLength = ReadNumber(InputFile, 4, fmHexRev);
        const std::string name = ReadAsfString(InputFile, nameLength);
        Memo1.Add(IntToStr(type) + " : " + name + " : " +
                  ReadNamedAsfValue(*this, name, type, dataLength, AsfValueTypes::MetadataLibrary));
    }
    Memo1.Add(AsfShortRule);
}

}  // namespace sondeur
