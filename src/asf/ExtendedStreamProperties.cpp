// The fixed part of an Extended Stream Properties object, into the right
// pane; the stream names, payload extensions and embedded stream properties
// that follow it are not read.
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
};

constexpr Field kFields[] = {
    {8, "Start Time : ", true},
    {8, "End Time : ", true},
    {4, "Data Bitrate : ", true},
    {4, "Buffer Size : ", true},
    {4, "Initial Buffer Fullness : ", true},
    {4, "Alt Data Bitrate : ", true},
    {4, "Alt.Buffer Size : ", true},
    {4, "Alt.Init.Buffer Fullness : ", true},
    {4, "Max.Objects : ", true},
    {4, "Flags : ", false},
    {2, "Stream Number : ", true},
    {2, "Stream Language ID Index : ", true},
    {8, "Average Time per Frame : ", true},
    {2, "Stream Name count : ", true},
    {2, "Payload : ", true},
};
}  // namespace

void TForm1::extendedstreamproperties() {
    Memo2.Add(" Extended Stream Properties");
    for (const Field& f : kFields) {
        const std::string digits = ReadField(InputFile, f.bytes, fmHexRev);
        Memo3.Add(std::string(f.label) + (f.grouped ? HexToDecimal(digits, dmGrouped) : digits));
    }
    Memo3.Add(AsfLongRule);
}

}  // namespace sondeur
