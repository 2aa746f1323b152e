// The Codec List object: kind, name, description and codec-specific bytes of
// every codec of the file, into the left pane below the tag.
#include "asf/AsfValues.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
// Gives the word stored in the facts, while CodecTypeLine words the same numbers for the pane; a
// type added to one switch needs its case in the other.
std::string_view CodecTypeName(int32_t type) {
    switch (type) {
        case 1: return "video";
        case 2: return "audio";
        default: return "unknown";
    }
}

std::string_view CodecTypeLine(int32_t type) {
    switch (type) {
        case 1: return "Type de codec : Vidéo";
        case 2: return "Type de codec : Audio";
        default: return "Type de codec : inconnu";
    }
}
}  // namespace

void TForm1::codeclist() {
    Fact scratch = Fact::Object();
    AsfBounds object;
    Fact& f = AsfStructure(*this, "codec_list", AsfShape::Single, false, scratch, object);
    AsfValueProblems problems(Facts);
    Memo2.Add(" Liste Codec");
    Memo1.Add("Liste Codec");
    Memo1.Add(" ");
    ReadField(InputFile, 16, fmHex);  // reserved GUID
    const int32_t count = ReadNumber(InputFile, 4, fmHexRev);
    f.Set("count", static_cast<uint32_t>(count));
    Fact& entries = f.AddArray("entries");
    Memo1.Add("Nombre de codec : " + IntToStr(count));
    // A count of 2^31 or more is negative here, so the loop reads no entry, though the facts hold
    // it unsigned.
    for (int32_t i = 0; i < count; ++i) {
        const int64_t start = InputFile.Position();
        Fact spare = Fact::Object();
        // With no entry handed back, the fields go to spare: the codec is still read and shown,
        // which keeps the position right for the next one.
        Fact* listed = PushListed(Facts, entries, "des codecs", start);
        Fact& e = listed ? *listed : spare;
        e.Set("offset", start);
        const int32_t type = ReadNumber(InputFile, 2, fmHexRev);
        e.SetText("type", std::string(CodecTypeName(type)));
        e.Set("type_id", type);
        Memo1.Add(CodecTypeLine(type));
        // Name and description lengths count UTF-16 characters, not bytes.
        for (const char* key : {"name", "description"}) {
            // A count of 5 characters gives 10 bytes; the largest, 65535, gives 131070, well
            // within 32 bits.
            const int32_t length = 2 * ReadNumber(InputFile, 2, fmHexRev);
            CheckAsfInside(problems, object, InputFile.Position(), InputFile.Position() + length,
                           "le texte du codec");
            std::string text = ReadAsfString(InputFile, length);
            e.SetText(key, text);
            Memo1.Add(text);
        }
        const int32_t infoLength = ReadNumber(InputFile, 2, fmHexRev);
        // Taken before the bytes are read, since the read moves the position past them.
        e.Set("info_offset", InputFile.Position());
        e.Set("info_size", infoLength);
        CheckAsfInside(problems, object, InputFile.Position(), InputFile.Position() + infoLength,
                       "l'information du codec");
        Memo1.Add(ReadField(InputFile, infoLength, fmHex));
        // Spans the whole entry, length fields included: a 3-character name, an empty description
        // and 2 bytes of information make 2 + 8 + 2 + 4 = 16.
        e.Set("size", InputFile.Position() - start);
    }
    Memo1.Add(AsfLongRule);
}

}  // namespace sondeur
