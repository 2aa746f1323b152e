// The Metadata Library object, the per-stream and per-language counterpart
// of the Extended Content Description, into the left pane.
#include "asf/AsfValues.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
// A 16-bit little-endian number from its two bytes' digits in file order.
uint32_t Word(std::string_view hex4) {
    // The second byte is the high one: "0100" gives 1 and "0001" gives 256. The text must hold
    // four digits.
    return static_cast<uint32_t>(HexToInt(hex4.substr(2, 2)) << 8 | HexToInt(hex4.substr(0, 2)));
}
}  // namespace

// Reads the records one after another from where BeginValueList leaves the file, filling the facts
// and Memo1 in the same pass.
void TForm1::metadatalibrairy() {
    Fact scratch = Fact::Object();
    AsfBounds object;
    Fact& f = AsfStructure(*this, "metadata_library", AsfShape::Merged, true, scratch, object);
    AsfValueProblems problems(Facts);
    const int32_t count = BeginValueList(*this, " Meta Data Librairy", "MetaDataLibrairy");
    // Keeps a count that is already there, while further records join the same "attributes" array.
    if (!f.Find("count")) f.Set("count", count);
    Fact* list = f.Find("attributes");
    if (!list) list = &f.AddArray("attributes");
    for (int32_t i = 0; i < count; ++i) {
        const int64_t start = InputFile.Position();
        // Takes the fields when PushListed returns no entry, so the record is still read in full
        // and shown in Memo1.
        Fact spare = Fact::Object();
        Fact* listed = PushListed(Facts, *list, "des attributs Metadata Library", start);
        Fact& a = listed ? *listed : spare;
        a.Set("offset", start);
        const std::string numbers = ReadField(InputFile, 4, fmHex);  // language list index and stream number
        a.Set("language_index", Word(numbers.substr(0, 4)));
        a.Set("stream_number", Word(numbers.substr(4, 4)));
        const int32_t nameLength = ReadNumber(InputFile, 2, fmHexRev);
        const int32_t type = ReadNumber(InputFile, 2, fmHexRev);
        const int32_t dataLength = ReadNumber(InputFile, 4, fmHexRev);
        // The head is 12 bytes: 2 + 2 + 2 + 2 + 4. The cast counts a data length above 7FFFFFFF as
        // large instead of negative.
        a.Set("size", int64_t{12} + nameLength + static_cast<uint32_t>(dataLength));
        CheckAsfStringLength(problems, InputFile.Position(), nameLength);
        CheckAsfInside(problems, object, start, InputFile.Position() + nameLength + static_cast<uint32_t>(dataLength),
                       "l'enregistrement");
        // Must come before the value, because the name's bytes precede it in the record.
        const std::string name = ReadAsfString(InputFile, nameLength);
        a.SetText("name", name);
        Memo1.Add(IntToStr(type) + " : " + name + " : " +
                  ReadNamedAsfValue(*this, name, type, dataLength, AsfValueTypes::MetadataLibrary, a, problems));
    }
    Memo1.Add(AsfShortRule);
}

}  // namespace sondeur
