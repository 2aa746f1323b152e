// The File Properties object: size, creation date, packets, durations and
// bit rate of the file, into the right pane, each field read once in order.
#include "asf/AsfFacts.h"
#include "asf/AsfValues.h"
#include "asf/HexText.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
std::string Digits(TInputFile& file, int32_t bytes) { return ReadField(file, bytes, fmHexRev); }

std::string Grouped(const std::string& digits) { return HexToDecimal(digits, dmGrouped); }

// A count of 100-ns units as whole seconds with hours and minutes; 2^31
// seconds or more fail in the conversion.
std::string Duration(const std::string& digits) { return FormatSeconds(StrToInt(HexToDecimal(digits, dmSeconds))); }

constexpr uint32_t kBroadcast = 1, kSeekable = 2;

struct SizeField {
    std::string_view key, label;
};
constexpr SizeField kSizes[] = {
    {"min_packet_size", "Taille min. paquets : "},
    {"max_packet_size", "Taille max. paquets : "},
    {"max_bitrate", "Max. Bitrate : "},
};

// Milliseconds of a count of 100-ns units: an integer when exact.
void SetMilliseconds(Fact& f, std::string_view key, uint64_t units) {
    if (units % 10000 == 0)
        SetAsfNumber(f, key, units / 10000);
    else
        f.SetReal(key, static_cast<double>(units) / 10000);
}

void SetCreationDate(TForm1& form, Fact& f, uint64_t stamp, int64_t offset) {
    SetAsfNumber(f, "creation_filetime", stamp);
    const std::optional<std::string> date = stamp != 0 ? IsoDateFrom1601(stamp) : std::nullopt;
    if (date)
        f.SetText("creation_date", *date);
    else
        f.SetNull("creation_date");
    if (stamp != 0 && !date)
        form.Facts.AddProblem("asf_bad_date", offset,
                              "date de création au-delà du 31/12/9999");
}

// Play duration less preroll, as players count it.
void SetDuration(TForm1& form, uint64_t play, uint64_t preroll, uint32_t flags, int64_t offset) {
    if (flags & kBroadcast) return;  // then the durations are not known
    // In 100-ns units, so that 41210000 less 3100 ms is 1.021 s exactly; a
    // preroll past 2^64 units is past any play.
    const uint64_t prerollUnits = preroll <= UINT64_MAX / 10000 ? preroll * 10000 : UINT64_MAX;
    if (prerollUnits > play) {
        form.Facts.AddProblem("asf_preroll_exceeds_play", offset,
                              "le preroll (" + std::to_string(preroll) +
                                  " ms) dépasse la durée de lecture : durée inconnue");
        return;
    }
    const double seconds = static_cast<double>(play - prerollUnits) / 1e7;
    form.Facts.summary.durationS = seconds;
    form.Facts.summary.durationSource = "asf";
}
}  // namespace

void TForm1::fileproperties() {
    Fact scratch = Fact::Object();
    AsfBounds object;
    Fact& f = AsfStructure(*this, "file_properties", AsfShape::Single, false, scratch, object);
    Memo2.Add(" File Properties");
    const std::string id = ReadField(InputFile, 16, fmHex);
    f.SetText("file_id", AsfGuidString(id));
    Memo3.Add("File ID : " + id);

    const std::string size = Digits(InputFile, 8);
    const uint64_t stated = HexToU64(size);
    SetAsfNumber(f, "file_size", stated);
    const std::string h = size.substr(std::min(size.size(), size.find_first_not_of('0')));
    Memo3.Add("File size : " + HexToDecimal(h, dmGrouped) + " (&H" + h + ")");

    const std::string created = Digits(InputFile, 8);
    SetCreationDate(*this, f, HexToU64(created), object.offset);
    Memo3.Add("Date création : " + created);
    Memo3.Add("   = " + FormatHexDate(HexSubtract(created, Epoch1899Offset), host));

    const std::string packets = Digits(InputFile, 8);
    SetAsfNumber(f, "data_packets", HexToU64(packets));
    Memo3.Add("NB paquets : " + HexToDecimal(packets, dmPlain));
    const std::string play = Digits(InputFile, 8);
    SetMilliseconds(f, "play_duration_ms", HexToU64(play));
    Memo3.Add("Play duration : " + Duration(play));
    const std::string send = Digits(InputFile, 8);
    SetMilliseconds(f, "send_duration_ms", HexToU64(send));
    Memo3.Add("Send duration : " + Duration(send));
    const std::string preroll = Digits(InputFile, 8);
    SetAsfNumber(f, "preroll_ms", HexToU64(preroll));
    Memo3.Add("Preroll : " + preroll);
    const std::string flags = Digits(InputFile, 4);
    const auto flagBits = static_cast<uint32_t>(HexToU64(flags));
    f.Set("flags", flagBits);
    f.SetBool("broadcast", (flagBits & kBroadcast) != 0);
    f.SetBool("seekable", (flagBits & kSeekable) != 0);
    if (&f != &scratch) {
        SetDuration(*this, HexToU64(play), HexToU64(preroll), flagBits, object.offset);
        // A broadcast file does not know its size.
        // Smaller than stated: cut. Larger: a tagger grew the header and left the size (harmless).
        const auto actual = static_cast<uint64_t>(InputFile.Size());
        if (!(flagBits & kBroadcast) && stated != actual)
            Facts.AddProblem("asf_file_size_mismatch", actual > stated ? Severity::Info : Severity::Warning, object.offset,
                             "l'objet File Properties annonce " + GroupedDigits(std::to_string(stated)) +
                                 (stated > 1 ? " octets" : " octet") + ", le fichier en fait " +
                                 AsfByteCount(InputFile.Size()));
    }
    Memo3.Add("Flags : " + flags);
    for (const SizeField& field : kSizes) {
        const std::string digits = Digits(InputFile, 4);
        f.Set(field.key, static_cast<uint32_t>(HexToU64(digits)));
        Memo3.Add(std::string(field.label) + Grouped(digits));
    }
    Memo3.Add(AsfLongRule);
}

}  // namespace sondeur
