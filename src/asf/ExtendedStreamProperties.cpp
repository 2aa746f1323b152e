// The fixed part of an Extended Stream Properties object, into the right
// pane; the stream names, payload extensions and embedded stream properties
// that follow it only for the facts.
#include "asf/AsfFacts.h"
#include "asf/AsfValues.h"
#include "asf/GuidCatalogue.h"
#include "asf/HexText.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
// Reads the object in two passes. The method of TForm1 walks kFields, reads each field once, and
// from those digits writes both a fact and a line of Memo3. If AsfStructure gave it a real entry
// rather than the scratch one, it then runs ReadVariablePart through ReadFactsOnly. That second
// pass looks the entry up again and takes from it the two counts stored by the first, so it has to
// come after. Its records have no index: each starts where the last one ended, and one that would
// pass the end stops the pass.
struct Field {
    int32_t bytes;
    std::string_view label;
    bool grouped;  // else the digits as read
    std::string_view key;
};

// Row order is file order, and each width moves the read position, so dropping or moving a row
// shifts all those after it. The widths add up to kFixedPart: 48 down to the flags, 4 for stream
// number and language index, 8 for the frame time, 4 for the two counts, 64 in all.
// ReadVariablePart looks up the two count keys by name.
constexpr Field kFields[] = {
    {8, "Start Time : ", true, "start_time_ms"},
    {8, "End Time : ", true, "end_time_ms"},
    {4, "Data Bitrate : ", true, "data_bitrate"},
    {4, "Buffer Size : ", true, "buffer_size_ms"},
    {4, "Initial Buffer Fullness : ", true, "initial_buffer_fullness_ms"},
    {4, "Alt Data Bitrate : ", true, "alt_data_bitrate"},
    {4, "Alt.Buffer Size : ", true, "alt_buffer_size_ms"},
    {4, "Alt.Init.Buffer Fullness : ", true, "alt_initial_buffer_fullness_ms"},
    {4, "Max.Objects : ", true, "max_object_size"},
    {4, "Flags : ", false, "flags"},
    {2, "Stream Number : ", true, "stream_number"},
    {2, "Stream Language ID Index : ", true, "language_index"},
    {8, "Average Time per Frame : ", true, "avg_time_per_frame"},
    {2, "Stream Name count : ", true, "stream_name_count"},
    {2, "Payload : ", true, "payload_extension_count"},
};
constexpr int64_t kFixedPart = 64;

uint32_t U16(TInputFile& f) { return static_cast<uint32_t>(ReadNumber(f, 2, fmHexRev)) & 0xFFFF; }

// What follows the fixed part, within the object: the stream's names, its
// payload extension systems, and a Stream Properties object of its own.
void ReadVariablePart(TForm1& form, int64_t offset, int64_t size) {
    TInputFile& f = form.InputFile;
    Fact* list = form.Facts.fields.Find("asf") ? form.Facts.fields.Find("asf")->Find("extended_stream_properties")
                                               : nullptr;
    if (!list || list->Empty()) return;
    Fact& e = *list->Last();
    const Fact* at = e.Find("offset");
    const Fact* names = e.Find("stream_name_count");
    const Fact* payloads = e.Find("payload_extension_count");
    // The last entry must be the object at this very offset; otherwise the counts would belong to
    // another object and the records would be misread.
    if (!at || at->AsInt() != offset || !names || !payloads) return;
    // An object may state more bytes than the file holds, so reading stops at the nearer of the
    // two ends, while `object` keeps the stated bounds for CheckAsfInside.
    const int64_t end = std::min<int64_t>(offset + size, f.Size());
    AsfValueProblems problems(form.Facts);
    const AsfBounds object{offset, size};
    f.Seek(offset + 24 + kFixedPart);

    Fact& nameList = e.AddArray("stream_names");
    for (int64_t i = 0; i < names->AsInt(); ++i) {
        const int64_t start = f.Position();
        if (start + 4 > end) return CheckAsfInside(problems, object, start, start + 4, "le nom du flux");
        const uint32_t language = U16(f);
        const uint32_t length = U16(f);
        if (f.Position() + length > end)
            return CheckAsfInside(problems, object, start, f.Position() + length, "le nom du flux");
        std::string name = ReadAsfString(f, static_cast<int32_t>(length));
        // The name has been read by now, so when PushListed gives no entry the position is still
        // at the next record.
        if (Fact* n = PushListed(form.Facts, nameList, "des noms de flux", start)) {
            n->Set("language_index", language);
            n->SetText("name", std::move(name));
        }
    }
    Fact& systems = e.AddArray("payload_extensions");
    for (int64_t i = 0; i < payloads->AsInt(); ++i) {
        const int64_t start = f.Position();
        // A record's head is 22 bytes: a GUID of 16, a data size of 2 and an info length of 4.
        if (start + 22 > end) return CheckAsfInside(problems, object, start, start + 22, "l'extension de charge");
        const std::string guid = ReadField(f, 16, fmHex);
        const uint32_t dataSize = U16(f);
        const auto infoLength = static_cast<uint32_t>(ReadNumber(f, 4, fmHexRev));
        if (f.Position() + infoLength > end)
            return CheckAsfInside(problems, object, start, f.Position() + infoLength, "l'extension de charge");
        if (Fact* p = PushListed(form.Facts, systems, "des extensions de charge", start)) {
            p->SetText("system", AsfGuidString(guid));
            if (std::string name = AsfObjectName(guid); !name.empty()) p->SetText("name", std::move(name));
            p->Set("data_size", dataSize);
            p->Set("info_size", infoLength);
        }
        // Outside the `if` on purpose: the system's info must be passed over even when the record
        // got no entry, or the next head would be read from inside it.
        f.Skip(infoLength);
    }
    // A Stream Properties object of its own, when one is left.
    const int64_t start = f.Position();
    if (end - start < 24 || ReadField(f, 16, fmHex) != AsfStreamPropertiesGuid) return;
    const uint64_t stated = HexToU64(ReadField(f, 8, fmHexRev));
    // The clamp to INT32_MAX keeps a huge 64-bit size from overflowing the signed sum with
    // `start`.
    if (stated > static_cast<uint64_t>(end - start))
        CheckAsfInside(problems, object, start, start + static_cast<int64_t>(std::min<uint64_t>(stated, INT32_MAX)),
                       "l'objet Stream Properties");
    ReadAsfEmbeddedStream(form, start, std::min<int64_t>(static_cast<int64_t>(std::min<uint64_t>(stated, INT32_MAX)), end - start));
}

}  // namespace

void TForm1::extendedstreamproperties() {
    Fact scratch = Fact::Object();
    AsfBounds object;
    Fact& facts = AsfStructure(*this, "extended_stream_properties", AsfShape::Listed, true, scratch, object);
    Memo2.Add(" Extended Stream Properties");
    for (const Field& f : kFields) {
        const std::string digits = ReadField(InputFile, f.bytes, fmHexRev);
        const uint64_t value = HexToU64(digits);
        SetAsfNumber(facts, f.key, value);
        // Stream number 0 or anything above 127 is reported, but the value stays in the facts and
        // reading goes on.
        if (f.key == "stream_number" && (value == 0 || value > 127))
            Facts.AddProblem("asf_bad_stream_number", object.offset,
                             "flux numéro " + std::to_string(value) + " à " + HexOffset(object.offset) +
                                 " : les numéros vont de 1 à 127");
        // HexToDecimal reads 64-bit two's complement, so an 8-byte field of all F digits shows as
        // -1 here while the fact is given the unsigned value. A 4-byte FFFFFFFF has only 8 digits
        // and shows as 4 294 967 295.
        Memo3.Add(std::string(f.label) + (f.grouped ? HexToDecimal(digits, dmGrouped) : digits));
    }
    Memo3.Add(AsfLongRule);
    if (&facts != &scratch) ReadFactsOnly(*this, object.offset, object.size, ReadVariablePart);
}

}  // namespace sondeur
