// The Codec List object: kind, name, description and codec-specific bytes of
// every codec of the file, into the left pane below the tag.
#include "asf/AsfValues.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
std::string_view CodecTypeLine(int32_t type) {
    switch (type) {
        case 1: return "Type de codec : Vidéo";
        case 2: return "Type de codec : Audio";
        default: return "Type de codec : inconnu";
    }
}
}  // namespace

void TForm1::codeclist() {
    Memo2.Add(" Liste Codec");
    Memo1.Add("Liste Codec");
    Memo1.Add(" ");
    ReadField(InputFile, 16, fmHex);  // reserved GUID
    const int32_t count = ReadNumber(InputFile, 4, fmHexRev);
    Memo1.Add("Nombre de codec : " + IntToStr(count));
    for (int32_t i = 0; i < count; ++i) {
        Memo1.Add(CodecTypeLine(ReadNumber(InputFile, 2, fmHexRev)));
        // Name and description lengths count UTF-16 characters, not bytes.
        Memo1.Add(ReadAsfString(InputFile, 2 * ReadNumber(InputFile, 2, fmHexRev)));
        Memo1.Add(ReadAsfString(InputFile, 2 * ReadNumber(InputFile, 2, fmHexRev)));
        Memo1.Add(ReadField(InputFile, ReadNumber(InputFile, 2, fmHexRev), fmHex));
    }
    Memo1.Add(AsfLongRule);
}

}  // namespace sondeur
