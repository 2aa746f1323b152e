// The File Properties object: size, creation date, packets, durations and
// bit rate of the file, into the right pane, each field read once in order.
#include "asf/AsfValues.h"
#include "asf/HexText.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
std::string Digits(TInputFile& file, int32_t bytes) { return ReadField(file, bytes, fmHexRev); }

std::string Grouped(TInputFile& file, int32_t bytes) { return HexToDecimal(Digits(file, bytes), dmGrouped); }

// A count of 100-ns units as whole seconds with hours and minutes; 2^31
// seconds or more fail in the conversion.
std::string Duration(const std::string& digits) { return FormatSeconds(StrToInt(HexToDecimal(digits, dmSeconds))); }
}  // namespace

void TForm1::fileproperties() {
    Memo2.Add(" File Properties");
    Memo3.Add("File ID : " + ReadField(InputFile, 16, fmHex));

    const std::string size = Digits(InputFile, 8);
    const std::string h = size.substr(std::min(size.size(), size.find_first_not_of('0')));
    Memo3.Add("File size : " + HexToDecimal(h, dmGrouped) + " (&H" + h + ")");

    const std::string created = Digits(InputFile, 8);
    Memo3.Add("Date création : " + created);
    Memo3.Add("   = " + FormatHexDate(HexSubtract(created, Epoch1899Offset), host));

    Memo3.Add("NB paquets : " + HexToDecimal(Digits(InputFile, 8), dmPlain));
    const std::string play = Digits(InputFile, 8);
    Memo3.Add("Play duration : " + Duration(play));
    Memo3.Add("Send duration : " + Duration(Digits(InputFile, 8)));
    const std::string preroll = Digits(InputFile, 8);
    Memo3.Add("Preroll : " + preroll);
    Memo3.Add("Flags : " + Digits(InputFile, 4));
    Memo3.Add("Taille min. paquets : " + Grouped(InputFile, 4));
    Memo3.Add("Taille max. paquets : " + Grouped(InputFile, 4));
    Memo3.Add("Max. Bitrate : " + Grouped(InputFile, 4));
    Memo3.Add(AsfLongRule);
}

}  // namespace sondeur
