// The values that scripts and the library table read, from byte-built files
// that show each fault: padded ID3v1 fields, empty ASF strings, the rate of a
// cut stream.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "report/Report.h"
#include "support/AsfBuilder.h"
#include "support/Mp3Builder.h"

namespace sondeur::test {
namespace {

using nlohmann::json;

json ReportOf(const AnalysedBytes& f, bool stream = false) {
    Report r{f.path, f.a.form, f.a.host, false, std::nullopt};
    if (stream) AddStream(r);
    std::string out;
    AppendJson(out, r);
    return json::parse(out);
}

// An ID3v1 tag of these 30-byte title, artist, album and 28-byte comment fields.
Bytes Id3v1Of(const std::string& title, const std::string& artist, const std::string& album,
              const std::string& comment, uint8_t genre = 17) {
    auto field = [](std::string s, size_t n) {
        s.resize(n, '\0');
        return s;
    };
    return Bytes()
        .text("TAG")
        .text(field(title, 30))
        .text(field(artist, 30))
        .text(field(album, 30))
        .text("    ")
        .text(field(comment, 28))
        .u8(0)
        .u8(3)
        .u8(genre);
}

TEST(FactsValues, Id3v1ValuesWithoutTheirPaddingAndEveryCharacter) {
    const std::string spaces(30, ' ');
    AnalysedBytes f(Bytes()
                        .raw(MpegFrame(0xFFFB9064, 417))
                        .raw(Id3v1Of("Track Title" + std::string(19, ' '), spaces, "Caf\xe9 \xff", "  deux  ")));
    const json j = ReportOf(f);
    const json& v1 = j["fields"]["id3v1"];
    EXPECT_EQ(v1["title"], "Track Title");
    EXPECT_EQ(v1["artist"], nullptr);  // a field of spaces holds nothing
    EXPECT_EQ(v1["album"], "Café ÿ");  // FF is a character of Windows-1252
    EXPECT_EQ(v1["year"], nullptr);
    EXPECT_EQ(v1["comment"], "  deux");  // leading spaces are the user's
    EXPECT_EQ(j["summary"]["title"], "Track Title");
    EXPECT_EQ(j["summary"]["artist"], nullptr);
    EXPECT_EQ(j["summary"]["album"], "Café ÿ");
    EXPECT_EQ(j["summary"]["year"], nullptr);
    // The pane keeps its own reading: the spaces, and no FF.
    EXPECT_EQ(f.memo1().at(0), "Titre: Track Title" + std::string(19, ' '));
    EXPECT_EQ(f.memo1().at(2), "Album: Café ");
}

TEST(FactsValues, AsfContentDescriptionLeavesOutEmptyStrings) {
    const Bytes terminator = Bytes().u8(0).u8(0);
    AsfAnalysis a(AsfContentDescription({Bytes().utf16("Titre"), terminator, {}, terminator, Bytes().utf16("PG")}));
    const json j = ReportOf(a);
    const json& cd = j["fields"]["asf"]["content_description"];
    EXPECT_EQ(cd["title"], "Titre");
    EXPECT_EQ(cd["rating"], "PG");
    for (const char* key : {"author", "copyright", "description"}) EXPECT_FALSE(cd.contains(key)) << key;
    EXPECT_EQ(j["summary"]["artist"], nullptr);
}

TEST(FactsValues, AConstantRateIsTheFramesRateWhenTheLastFrameIsCut) {
    struct Case {
        const char* what;
        size_t lastFrameBytes;
    };
    for (const Case& c : {Case{"whole", 417}, Case{"cut short", 40}, Case{"cut in half", 200}}) {
        SCOPED_TRACE(c.what);
        Bytes stream;
        for (int i = 0; i < 9; ++i) stream.raw(MpegFrame(0xFFFB9064, 417));  // 128 kbit/s
        const std::vector<uint8_t> last = MpegFrame(0xFFFB9064, 417).data();
        stream.raw(std::vector<uint8_t>(last.begin(), last.begin() + static_cast<ptrdiff_t>(c.lastFrameBytes)));
        AnalysedBytes f(stream);
        const json j = ReportOf(f, true);
        EXPECT_EQ(j["summary"]["bitrate_mode"], "CBR");
        EXPECT_EQ(j["summary"]["bitrate_kbps"], 128);
        EXPECT_EQ(j["fields"]["stream"]["truncated_last_frame"], c.lastFrameBytes != 417);
    }
}

}  // namespace
}  // namespace sondeur::test
