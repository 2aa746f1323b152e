// The facts that a run asks for: the summary and the problems alone build
// less, and say the same as the whole record; and a file of more entries
// than the facts list stops there, and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "report/Csv.h"
#include "report/Report.h"
#include "support/Mp3Builder.h"

namespace sondeur::test {
namespace {

using nlohmann::json;

struct Seen {
    json report;        // the JSON report, parsed
    std::string text;   // the text report
    std::string csv;    // the CSV row
    size_t nodes = 0;   // of the fields
};

Seen AnalyseAt(const std::string& path, FactsLevel level) {
    Analysis a;
    a.form.Facts.level = level;
    a.open(path);
    Report r{path, a.form, a.host, false, std::nullopt};
    Seen s;
    std::string out;
    AppendJson(out, r);
    s.report = json::parse(out);
    AppendText(s.text, r);
    AppendCsvRow(s.csv, {path, a.form.Facts, a.form.LastOutcome});
    s.nodes = a.form.Facts.fields.Nodes();
    return s;
}

Bytes Stream(int frames) {
    Bytes b;
    for (int i = 0; i < frames; ++i) b.raw(MpegFrame(0xFFFB9064, 417));
    return b;
}

Bytes Latin1z(std::string_view s) { return Bytes().text(s).u8(0); }

Bytes Text3(std::string_view id, std::string_view text) { return Frame3(id, Bytes().u8(0).text(text)); }

Bytes Chapter(std::string_view id, uint32_t start, std::string_view title) {
    return Frame3("CHAP", Latin1z(id).be32(start).be32(start + 1000).be32(0xFFFFFFFF).be32(0xFFFFFFFF).raw(
                              Text3("TIT2", title)));
}

Bytes Lyrics(size_t lines) {
    Bytes body = Bytes().u8(0).text("eng").u8(2).u8(1).u8(0);
    for (size_t i = 0; i < lines; ++i) body.u8(0).be32(static_cast<uint32_t>(i));
    return Frame3("SYLT", body);
}

// Files whose summary comes from structures read back once the tag is read
// (chapters, their titles, tables of contents), from frames of several
// kinds, and from more entries than the facts list.
std::vector<std::pair<std::string, Bytes>> BuiltFiles() {
    const Bytes toc = Frame3("CTOC", Latin1z("toc").u8(3).u8(2).raw(Latin1z("b")).raw(Latin1z("a")));
    Bytes replaygain = Bytes().u8(0).text("replaygain_track_gain").u8(0).text("-6.5 dB");
    Bytes rva2 = Latin1z("track").u8(1).be16(0xFC00).u8(16).be16(0x7FFF);
    return {
        {"chapters.mp3",
         Bytes()
             .raw(Id3v2Tag(3, Bytes().raw(toc).raw(Chapter("a", 5000, "Second")).raw(Chapter("b", 0, "Premier"))))
             .raw(Stream(12))},
        {"frames.mp3", Bytes()
                           .raw(Id3v2Tag(4, Bytes()
                                                .raw(Text3("TIT2", "Titre"))
                                                .raw(Text3("TPE1", "Artiste"))
                                                .raw(Frame3("TXXX", replaygain))
                                                .raw(Frame3("RVA2", rva2))
                                                .raw(Lyrics(3))
                                                .raw(Frame3("COMM", Bytes().u8(0).text("fra").u8(0).text("note")))))
                           .raw(Stream(5))
                           .raw(Id3v1Tag("Titre v1"))},
        {"many.mp3", Bytes().raw(Id3v2Tag(3, Lyrics(static_cast<size_t>(kMaxFactEntries) + 5))).raw(Stream(3))},
    };
}

TEST(FactsLevel, TheSummaryAndTheProblemsAreTheSameAtBothLevels) {
    TempDir dir;
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : BuiltFiles()) paths.push_back(dir.write(name, bytes));
    for (const char* folder : {SONDEUR_TEST_DATA, SONDEUR_SAMPLES, SONDEUR_FUZZ_REGRESSIONS})
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            if (e.is_regular_file()) paths.push_back(e.path().string());
    ASSERT_GT(paths.size(), 40u);
    size_t lighter = 0;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Seen full = AnalyseAt(path, FactsLevel::Full), summary = AnalyseAt(path, FactsLevel::Summary);
        EXPECT_EQ(summary.report["summary"], full.report["summary"]);
        EXPECT_EQ(summary.report["problems"], full.report["problems"]);
        EXPECT_EQ(summary.report["panes"], full.report["panes"]);
        EXPECT_EQ(summary.text, full.text);
        EXPECT_EQ(summary.csv, full.csv);
        EXPECT_LE(summary.nodes, full.nodes);
        if (summary.nodes < full.nodes) ++lighter;
    }
    // The level does build less: on every file of frames or headers.
    EXPECT_GT(lighter, paths.size() / 2);
}

TEST(FactsLevel, TheSummaryLevelKeepsWhatTheSummaryReadsBack) {
    TempDir dir;
    const auto files = BuiltFiles();
    const Seen s = AnalyseAt(dir.write(files[0].first, files[0].second), FactsLevel::Summary);
    const json& chapters = s.report["summary"]["chapters"];
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[0]["title"], "Premier");
    EXPECT_EQ(chapters[1]["title"], "Second");
    EXPECT_FALSE(s.report["fields"].contains("mpeg"));
}

// A list longer than the facts list: the entries up to the bound, the
// problem once, at the first entry left out; and the structure stays within
// 100 MB per MiB of file.
TEST(FactsLevel, AFileOfMoreEntriesThanTheBoundStopsThereAndSaysIt) {
    const Bytes file = Bytes().raw(Id3v2Tag(3, Lyrics(static_cast<size_t>(kMaxFactEntries) + 5))).raw(Stream(3));
    AnalysedBytes f(file);
    const FileFacts& facts = f.a.form.Facts;
    const Fact& frame = facts.fields.Find("id3v2")->Children().front().Find("frames")->Children().front();
    const Fact* lines = frame.Find("lines");
    ASSERT_NE(lines, nullptr);
    // The frame is an entry too.
    EXPECT_EQ(static_cast<int64_t>(lines->Children().size()), kMaxFactEntries - 1);
    int said = 0;
    for (const Problem& p : facts.problems) {
        if (p.code != "facts_entries_limit") continue;
        ++said;
        // The tag's header, the frame's, the SYLT's own five bytes, then the lines listed.
        ASSERT_TRUE(p.offset.has_value());
        EXPECT_EQ(*p.offset, 10 + 10 + 7 + 5 * (kMaxFactEntries - 1));
    }
    EXPECT_EQ(said, 1);
    EXPECT_LT(facts.fields.Bytes(), 95 * file.size());
    EXPECT_EQ(facts.summary.format, "MPEG-1 Layer III");
}

}  // namespace
}  // namespace sondeur::test
