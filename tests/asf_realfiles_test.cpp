// WMA and WMV files made by ffmpeg and retagged by mutagen (tests/data/make-asf).
// Offsets, sizes, dates and durations are worked out here from the files'
// own bytes; the texts are the tags that the script gave the encoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "support/AsfBuilder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

const std::string kData = SONDEUR_TEST_DATA;

// The test's own reader of the raw bytes, so that expected offsets and values do not come from the
// code under test. Both methods use at(), so an offset past the end throws instead of reading
// foreign memory.
struct FileBytes {
    std::vector<uint8_t> b;
    // Reads n bytes stored low byte first by going from the last to the first: E8 03 gives 03,
    // then 03E8 = 1000. n must not exceed 8, or the top bytes are shifted out.
    uint64_t le(size_t at, int n) const {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
        return v;
    }
    // Shows the 16 bytes in stored order, as the GUID constants and the second pane do, without
    // the byte swaps of the usual dashed notation.
    std::string guid(size_t at) const {
        std::string s;
        char two[3];
        for (size_t i = 0; i < 16; ++i) {
            std::snprintf(two, sizeof two, "%02X", b.at(at + i));
            s += two;
        }
        return s;
    }
};

// width is a minimum: shorter values get leading zeros and longer ones are not cut, so Hex(100, 6)
// is 000064 and Hex(1000, 1) is 3E8.
std::string Hex(uint64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", width, static_cast<unsigned long long>(v));
    return buf;
}

// Names of the objects that these files hold, as the list of objects shows them.
const std::map<std::string, std::string> kNames = {
    {"A1DCAB8C47A9CF118EE400C00C205365", " File Properties"},
    {"B503BF5F2EA9CF118EE300C00C205365", " Header Extension +"},
    {"3326B2758E66CF11A6D900AA0062CE6C", " Description Contenue"},
    {"40A4D0D207E3D21197F000A0C95EA850", " Description Contenue étendu"},
    {"9107DCB7B7A9CF118EE600C00C205365", " ASF Stream Properties Object"},
    {"4052D1861D31D011A3A400A0C90348F6", " Liste Codec"},
    {"74D40618DFCA0945A4BA9AABCB96AAE8", " ASF Padding Object"},
    {"3626B2758E66CF11A6D900AA0062CE6C", " ASF Data Object"},
    {"90080033B1E5CF1189F400A0C90349CB", " ASF Simple Index Object"},
    {"EACBF8C5AF5B77488467AA8C44FA4CCA", " ASF Metadata Object"},
    {"941C23449894D149A1411D134E457054", " Meta Data Librairy"},
};

// The list of objects, walked over the bytes: object after object, with the
// extension's nested objects after its title line.
std::vector<std::string> ObjectList(const FileBytes& f, size_t& fileProperties) {
    // The header object starts at 0, so its size is also its end offset.
    std::vector<std::string> lines = {f.guid(0) + ": " + Hex(f.le(16, 8), 6), " ASF Header Object"};
    // The first object stands at 30, after the header's own fixed fields. The walk runs to the end
    // of the file, not of the header, because the data and index objects follow the header. Sizes
    // must be nonzero for it to advance.
    for (size_t at = 30; at < f.b.size(); at += f.le(at + 16, 8)) {
        const std::string g = f.guid(at);
        lines.push_back(g + ": " + Hex(at + f.le(at + 16, 8), 6));
        // A GUID missing from kNames throws here, so a test file with a new kind of object needs a
        // new entry.
        lines.push_back(kNames.at(g));
        // Leaves the offset for FilePropertiesLines. The caller starts it at 0, which no object in
        // this walk can have, so 0 tells that none was found.
        if (g == AsfFilePropertiesGuid) fileProperties = at;
        if (g != AsfHeaderExtensionGuid) continue;
        // The 4-byte data size sits 42 bytes into the extension and the nested objects begin right
        // after it, at 46. The outer loop later steps over the same bytes by the extension's
        // object size.
        const size_t end = at + 46 + f.le(at + 42, 4);
        for (size_t in = at + 46; in < end; in += f.le(in + 16, 8)) {
            lines.push_back("+ " + f.guid(in) + ": " + Hex(in + f.le(in + 16, 8), 6));
            lines.push_back(kNames.at(f.guid(in)));
        }
    }
    return lines;
}

std::string Grouped(uint64_t v) {
    std::string digits = std::to_string(v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes before a digit when the digits left, itself included, are a multiple of
        // three: 1234567 gets one before the 2 and one before the 5. Testing i keeps 123456 from
        // starting with a space.
        if (i && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

// units are 100-nanosecond ticks, and the fraction of a second is dropped. Hours and minutes are
// left out when zero: 37250000000 gives 3725 (1H 2M 5S), and exactly one hour gives 3600 (1H 0S).
std::string Seconds(uint64_t units) {
    const uint64_t n = units / 10000000;
    std::string s = std::to_string(n) + " (";
    if (n >= 3600) s += std::to_string(n / 3600) + "H ";
    if (n % 3600 >= 60) s += std::to_string(n % 3600 / 60) + "M ";
    return s + std::to_string(n % 60) + "S)";
}

std::string CivilTime(uint64_t filetime) {
    using namespace std::chrono;
    // A FILETIME counts 100-nanosecond ticks from 1601; 11644473600 is the number of seconds from
    // there to 1970.
    const sys_seconds t{seconds{static_cast<int64_t>(filetime / 10000000) - 11644473600LL}};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char buf[40];
    // The time is written even at midnight, where FormatHexDate shows the date alone, so this
    // matches the pane for creation times other than 00:00:00.
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02ld:%02ld:%02lld", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()),
                  static_cast<long>(hms.hours().count()), static_cast<long>(hms.minutes().count()),
                  static_cast<long long>(hms.seconds().count()));
    return buf;
}

std::vector<std::string> FilePropertiesLines(const FileBytes& f, size_t object) {
    // Skips the GUID and size. Offsets from p: 16 bytes of file ID, six 8-byte fields from 16 to
    // 63, then four 4-byte fields from 64 to 79.
    const size_t p = object + 24;
    std::string id;
    for (size_t i = 0; i < 16; ++i) id += Hex(f.b.at(p + i), 2);
    const uint64_t size = f.le(p + 16, 8);
    return {"File ID : " + id,
            "File size : " + Grouped(size) + " (&H" + Hex(size, 1) + ")",
            "Date création : " + Hex(f.le(p + 24, 8), 16),
            "   = " + CivilTime(f.le(p + 24, 8)),
            "NB paquets : " + std::to_string(f.le(p + 32, 8)),
            "Play duration : " + Seconds(f.le(p + 40, 8)),
            "Send duration : " + Seconds(f.le(p + 48, 8)),
            "Preroll : " + Hex(f.le(p + 56, 8), 16),
            "Flags : " + Hex(f.le(p + 64, 4), 8),
            "Taille min. paquets : " + Grouped(f.le(p + 68, 4)),
            "Taille max. paquets : " + Grouped(f.le(p + 72, 4)),
            "Max. Bitrate : " + Grouped(f.le(p + 76, 4)),
            "============================"};
}

const std::vector<std::string> kTagBlock = {
    "Description Contenue", " ", "Titre : Chanson d'été", "Auteur : Sondeur", "Copyright : (c) 2024 Sondeur",
    "======================"};
// The 7 counts the value lines after it. The two files that come straight from ffmpeg share this
// block.
const std::vector<std::string> kFfmpegValues = {
    "Description Contenue étendu", " ", "Nombre d'info = 7", "0 : WM/Year : 2024", "0 : title : Chanson d'été",
    "0 : author : Sondeur", "0 : copyright : (c) 2024 Sondeur", "0 : Description : Un la de une seconde",
    "0 : WM/AlbumTitle : Échantillons", "0 : WM/Genre : Test", "======================"};
const std::vector<std::string> kAudioCodec = {"Type de codec : Audio", "Windows Media Audio V8", "", "6101"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct RealFile {
    const char* name;
    const char* date;  // the creation time the script gave ffmpeg
    const char* labels[3];
    std::vector<std::string> memo1;
    // Zero means no picture: the picture form must then stay hidden and its image have no size.
    int pictureWidth = 0, pictureHeight = 0;  // of the cover in the "ID3" value
};

// Blocks stand in the order in which the first pane shows them; in the two mutagen files the
// Metadata Library comes first. In the retagged file the count of 11 is followed by twelve lines,
// because WM/EncodingTime adds a second line with its date.
std::vector<RealFile> RealFiles() {
    return {
        {"ffmpeg-wmav2-22050-mono.wma", "   = 29/02/2024 23:59:59", {"Tag WMA", "GUID WMA", "Audio WMA"},
         Join({kTagBlock, kFfmpegValues, {"Liste Codec", " ", "Nombre de codec : 1"}, kAudioCodec,
               {"============================"}})},
        {"ffmpeg-wmv2-64x48-wmav2.wmv", "   = 25/12/2006 14:03:27", {"Tag WMV", "GUID WMV", "Audio WMV"},
         Join({kTagBlock, kFfmpegValues,
               {"Liste Codec", " ", "Nombre de codec : 2", "Type de codec : Vidéo", "wmv2", "", "574D5632"},
               kAudioCodec, {"============================"}})},
        {"mutagen-retagged.wma", "   = 29/02/2024 23:59:59", {"Tag WMA", "GUID WMA", "Audio WMA"},
         Join({{"MetaDataLibrairy", " ", "Nombre d'info = 3",
                "6 : WM/MediaClassPrimaryID : BC7D60D123E3E24B86A148A42A28441E", "0 : WM/Langue : Bonjour",
                "0 : WM/Genre : Essai", "======================"},
               {"Description Contenue", " ", "Titre : Chanson d'été", "Auteur : Sondeur",
                "Copyright : (c) 2024 Sondeur", "Descrition : Un la, retouché par mutagen", "Rating : Tous publics",
                "======================"},
               {"Description Contenue étendu", " ", "Nombre d'info = 11", "0 : WM/Year : 2024",
                "0 : title : Chanson d'été", "0 : author : Sondeur", "0 : copyright : (c) 2024 Sondeur",
                "0 : WM/AlbumTitle : Échantillons", "3 : WM/TrackNumber : 7", "2 : IsVBR : NON",
                "4 : WM/EncodingTime : 01C7282D72EB2180", "      = 25/12/2006 14:03:27", "1 : WM/Octets : 0102",
                "5 : WM/Mot : 000A", "0 : WM/Genre : Test", "======================"},
               {"Liste Codec", " ", "Nombre de codec : 1"}, kAudioCodec, {"============================"}})},
        // mutagen moves ffmpeg's Description value into the Content Description.
        {"mutagen-id3-picture.wma", "   = 29/02/2024 23:59:59", {"Tag WMA", "GUID WMA", "Audio WMA"},
         Join({{"MetaDataLibrairy", " ", "Nombre d'info = 0", "======================"},
               {"Description Contenue", " ", "Titre : Chanson d'été", "Auteur : Sondeur",
                "Copyright : (c) 2024 Sondeur", "Descrition : Un la de une seconde", "======================"},
               {"Description Contenue étendu", " ", "Nombre d'info = 7", "0 : WM/Year : 2024",
                "0 : title : Chanson d'été", "0 : author : Sondeur", "0 : copyright : (c) 2024 Sondeur",
                "0 : WM/AlbumTitle : Échantillons", "0 : WM/Genre : Test", "1 : ID3 : image/jpeg",
                "======================"},
               {"Liste Codec", " ", "Nombre de codec : 1"}, kAudioCodec, {"============================"}}),
         24, 16},
    };
}

TEST(AsfRealFiles, EveryPaneLine) {
    for (const RealFile& rf : RealFiles()) {
        const std::string path = kData + "/" + rf.name;
        const FileBytes f{ReadWholeFile(path)};
        ASSERT_GT(f.b.size(), 1000u) << path;
        size_t fileProperties = 0;
        const std::vector<std::string> objects = ObjectList(f, fileProperties);
        // Without a File Properties object the third pane's lines could not be worked out below.
        ASSERT_NE(fileProperties, 0u) << path;

        Analysis a;
        a.open(path);
        EXPECT_TRUE(a.host.messages.empty()) << path;
        EXPECT_TRUE(a.host.errors.empty()) << path;
        EXPECT_EQ(a.form.LastOutcome, RunOutcome::Completed) << path;
        EXPECT_EQ(a.form.Caption, path);
        EXPECT_EQ(a.form.Label1.Caption, rf.labels[0]);
        EXPECT_EQ(a.form.Label2.Caption, rf.labels[1]);
        EXPECT_EQ(a.form.Label3.Caption, rf.labels[2]);
        EXPECT_EQ(a.memo1(), rf.memo1) << path;
        EXPECT_EQ(a.memo2(), objects) << path;
        EXPECT_EQ(a.memo3(), FilePropertiesLines(f, fileProperties)) << path;
        ASSERT_GE(a.memo3().size(), 4u);
        // The comparison above took this line from CivilTime; the script's own date now checks
        // CivilTime as well as the program.
        EXPECT_EQ(a.memo3()[3], rf.date) << path;
        EXPECT_EQ(a.form.Form2.Visible, rf.pictureWidth != 0) << path;
        EXPECT_EQ(a.form.Form2.Image1.Picture.Width, rf.pictureWidth) << path;
        EXPECT_EQ(a.form.Form2.Image1.Picture.Height, rf.pictureHeight) << path;
    }
}

TEST(AsfRealFiles, ReportShowsTheWindowsLines) {
    for (const RealFile& rf : RealFiles()) {
        const std::string path = kData + "/" + rf.name;
        Analysis a;
        a.open(path);
        // The report's own dates follow the locale; pin one that exists everywhere.
        const std::string cmd = "LC_ALL=C.UTF-8 '" + std::string(SONDEUR_DUMP) + "' --json '" + path + "'";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        // fread returns 0 at the end of the pipe, so the whole report is gathered before pclose
        // waits for the exit status.
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        EXPECT_EQ(pclose(p), 0) << path;
        const auto j = nlohmann::json::parse(out);
        EXPECT_EQ(j["labels"][1], rf.labels[1]);
        // This pane is compared by its number of lines and the third by its first line: both can
        // hold dates, which the report writes by the locale. The second pane has no dates and is
        // compared in full.
        EXPECT_EQ(j["panes"][0].get<std::vector<std::string>>().size(), a.memo1().size()) << path;
        EXPECT_EQ(j["panes"][1].get<std::vector<std::string>>(), a.memo2()) << path;
        EXPECT_EQ(j["panes"][2][0], a.memo3()[0]) << path;
        EXPECT_TRUE(j["messages"].empty());
        EXPECT_TRUE(j["error"].is_null());
        EXPECT_EQ(j["picture"]["width"], rf.pictureWidth);
    }
}

TEST(AsfRealFiles, BundledSamplesFillAllThreePanes) {
    for (const char* name : {"sample.wma", "sample.wmv"}) {
        Analysis a;
        a.open(std::string(SONDEUR_SAMPLES) + "/" + name);
        EXPECT_TRUE(a.host.messages.empty()) << name;
        EXPECT_EQ(a.form.LastOutcome, RunOutcome::Completed) << name;
        EXPECT_EQ(a.memo1().at(2), "Titre : Chanson d'été") << name;
        EXPECT_EQ(a.memo1().at(4), "Copyright : (c) 2026 Sondeur") << name;
        // Searched for rather than indexed, so its place among the other values does not matter.
        EXPECT_NE(std::find(a.memo1().begin(), a.memo1().end(), "0 : Description : Un la de deux secondes"),
                  a.memo1().end())
            << name;
        // The last line is the title of the file's last object; four characters are enough to
        // accept any title that begins with ASF.
        EXPECT_EQ(a.memo2().back().substr(0, 4), " ASF") << name;
        EXPECT_EQ(a.memo3().at(3), "   = 21/06/2026 12:00:00") << name;
    }
}

}  // namespace
