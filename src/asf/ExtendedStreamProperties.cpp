// The fixed part of an Extended Stream Properties object, into the right
// pane; the stream names, payload extensions and embedded stream properties
// that follow it are not read.
#include "asf/AsfFacts.h"
#include "asf/AsfValues.h"
#include "asf/HexText.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
struct Field {
    int32_t bytes;
    std::string_view label;
    bool grouped;  // else the digits as read
    std::string_view key;
};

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
        if (f.key == "stream_number" && (value == 0 || value > 127))
            Facts.AddProblem("asf_bad_stream_number", Severity::Warning, object.offset,
                             "flux numéro " + std::to_string(value) + " à " + AsfHex(object.offset) +
                                 " : les numéros vont de 1 à 127");
        Memo3.Add(std::string(f.label) + (f.grouped ? HexToDecimal(digits, dmGrouped) : digits));
    }
    Memo3.Add(AsfLongRule);
}

}  // namespace sondeur
