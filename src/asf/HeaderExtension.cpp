// The Header Extension object: a chain of objects of its own, bounded by its
// data size (not by its object size, which only the top-level walk uses).
#include "asf/AsfFacts.h"
#include "asf/GuidCatalogue.h"
#include "asf/ObjectChain.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
const AsfReaderRow kNestedReaders[] = {
    {AsfExtendedStreamPropertiesGuid, &TForm1::extendedstreamproperties},
    {AsfMetadataLibraryGuid, &TForm1::metadatalibrairy},
};
}  // namespace

void TForm1::headerextension() {
    Memo2.Add(" Header Extension +");
    AsfBounds object;
    Fact* entry = AsfObjectEntry(*this, false, object);
    // Its nested objects go into its own entry of the list, when it has one.
    const int64_t listedAt = entry ? object.offset : -1;
    ReadField(InputFile, 18, fmHex);  // reserved GUID and reserved word
    const int32_t dataSize = ReadNumber(InputFile, 4, fmHexRev);
    if (entry) entry->Set("data_size", static_cast<uint32_t>(dataSize));
    if (object.size > 0 && InputFile.Position() + static_cast<uint32_t>(dataSize) > object.End())
        Facts.AddProblem("asf_object_past_parent", object.offset,
                         "les données de l'objet Header Extension (" + AsfByteCount(static_cast<uint32_t>(dataSize)) +
                             ") dépassent l'objet, qui finit à " + HexOffset(object.End()));
    // Summed wide: a huge data size bounds the walk far away instead of
    // wrapping below its start. A negative one lists nothing.
    const int64_t end = InputFile.Position() + dataSize;
    int64_t c = InputFile.Position();
    while (InputFile.Position() < end) {
        const std::string guid = ReadField(InputFile, 16, fmHex);
        const int32_t size = ReadNumber(InputFile, 8, fmHexRev);
        const auto next = AsfObjectEnd(*this, c, size, end);
        if (!next) return;
        RecordAsfObject(*this, guid, c, size, end, listedAt);
        c = *next;
        Memo2.Add("+ " + guid + ": " + IntToHex(c, 6));
        if (guid == AsfMetadataObjectGuid) ReadAsfMetadata(*this, *next - size, size);
        RunAsfReaders(*this, kNestedReaders, guid);
        WriteAsfGuidName(guid);
        InputFile.Seek(c);
    }
}

}  // namespace sondeur
