// The checks of the tags: where each fault lies and what it is called, and
// the facts read on after a failure has stopped the panes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "report/Report.h"
#include "stream/StreamFacts.h"
#include "support/DamageSet.h"
#include "support/Mp3Builder.h"
#include "support/ReportJson.h"

namespace sondeur::test {
namespace {

using nlohmann::json;

json FactsOf(const AnalysedBytes& f) { return JsonReportOf(f); }

// The problems of that code: their offsets, in the report's order.
std::vector<json> OffsetsOf(const json& j, std::string_view code) {
    std::vector<json> at;
    for (const json& p : j["problems"])
        if (p["code"] == code) at.push_back(p["offset"]);
    return at;
}

std::string SeverityOf(const json& j, std::string_view code) {
    for (const json& p : j["problems"])
        if (p["code"] == code) return p["severity"];
    return "";
}

Bytes Audio(int frames = 4) {
    Bytes b;
    for (int i = 0; i < frames; ++i) b.raw(MpegFrame(0xFFFB9064, 417));
    return b;
}

Bytes ApeItem(std::string_view key, std::string_view value, uint32_t flags = 0) {
    return Bytes().le32(static_cast<uint32_t>(value.size())).le32(flags).text(key).u8(0).text(value);
}

// APE items that run on past the file, or past the tag's size: the facts
// keep those inside, say where the first one left, and the report keeps its
// shape (a footer said, flags as unsigned numbers).
TEST(ApeChecks, ItemsPastTheTagOrTheFile) {
    const Bytes title = ApeItem("Title", "Un titre", 0x80000000u);
    const Bytes artist = ApeItem("Artist", "Quelqu'un");
    const Bytes audio = Audio();
    const auto ape = static_cast<int64_t>(audio.size());
    const auto second = ape + 32 + static_cast<int64_t>(title.size());
    struct Case {
        const char* name;
        Bytes tail;
        int items;
        bool footer;
        std::vector<json> pastTag;
        bool failed;
    };
    const auto size = static_cast<uint32_t>(title.size() + artist.size() + 32);
    const Case cases[] = {
        {"sound", Bytes().raw(ApeBlock(size, 2, 0xA0)).raw(title).raw(artist).raw(ApeBlock(size, 2, 0x80)), 2, true,
         {}, false},
        // Three items announced, the file ends inside the second.
        {"cut in the second item",
         Bytes().raw(ApeBlock(size + 40, 3, 0xA0)).raw(title).raw(std::vector<uint8_t>(artist.data().begin(), artist.data().end() - 3)), 1, false,
         {second}, true},
        // The tag's size leaves the second item out; the footer follows it.
        {"an item past the size",
         Bytes().raw(ApeBlock(static_cast<uint32_t>(title.size()), 2, 0xA0)).raw(title).raw(artist)
             .raw(ApeBlock(static_cast<uint32_t>(title.size()), 2, 0x80)),
         1, true, {second}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnalysedBytes f(Bytes(audio).raw(c.tail));
        const json j = FactsOf(f);
        ASSERT_TRUE(j["fields"].contains("ape"));
        const json& tag = j["fields"]["ape"][0];
        EXPECT_EQ(tag["footer"], c.footer);
        ASSERT_EQ(tag["items"].size(), static_cast<size_t>(c.items));
        EXPECT_EQ(tag["items"][0]["flags"], 0x80000000u);
        EXPECT_EQ(tag["items"][0]["values"], json::array({"Un titre"}));
        EXPECT_EQ(OffsetsOf(j, "ape_item_past_tag"), c.pastTag);
        EXPECT_EQ(f.a.form.LastOutcome == RunOutcome::Failed, c.failed);
        // The audio is read whatever became of the tag's listing.
        EXPECT_EQ(j["summary"]["format"], "MPEG-1 Layer III");
        EXPECT_TRUE(f.a.form.Readable());
    }
}

TEST(ApeChecks, FooterThatDoesNotRepeatTheHeader) {
    const Bytes item = ApeItem("Title", "Un titre");
    const auto size = static_cast<uint32_t>(item.size() + 32);
    const Bytes audio = Audio();
    const int64_t footer = static_cast<int64_t>(audio.size() + 32 + item.size());
    const struct {
        const char* name;
        Bytes footer;
        std::vector<json> at;
    } cases[] = {
        {"the same", ApeBlock(size, 1, 0x80), {}},
        {"another count", ApeBlock(size, 2, 0x80), {footer}},
        {"another size", ApeBlock(size + 1, 1, 0x80), {footer}},
    };
    for (const auto& c : cases) {
        const AnalysedBytes f(Bytes(audio).raw(ApeBlock(size, 1, 0xA0)).raw(item).raw(c.footer));
        EXPECT_EQ(OffsetsOf(FactsOf(f), "ape_header_footer_mismatch"), c.at) << c.name;
    }
}

// An ID3v2 tag that claims more than the file holds stops the panes where
// the seed stopped them; the ID3v1 tag and the audio after it are read for
// the facts, no pane line, and the failure is said where it happened.
TEST(FactsAfterFailure, TheReadersAfterTheFailureReadOn) {
    // The album frame claims 200000 bytes: the lister reads past the file.
    const Bytes frames = Frame3("TIT2", Bytes().u8(0).text("Titre")).text("TALB").be32(200000).be16(0).u8(0).text("Album");
    const Bytes tag = Id3v2Tag(3, frames, 300000);
    const AnalysedBytes f(Bytes(tag).raw(Audio()).raw(Id3v1Tag("Titre v1")));
    ASSERT_EQ(f.a.form.LastOutcome, RunOutcome::Failed);
    // The panes as the analysis left them: the ID3v1 pane and the audio pane empty.
    EXPECT_TRUE(f.memo1().empty());
    EXPECT_TRUE(f.memo3().empty());
    EXPECT_FALSE(f.a.form.ShownHeaderPosition);  // the pane shows no header for the stream walk to compare
    const json j = FactsOf(f);
    EXPECT_EQ(j["summary"]["format"], "MPEG-1 Layer III");
    EXPECT_EQ(j["summary"]["title"], "Titre");
    EXPECT_TRUE(j["fields"].contains("id3v1"));
    EXPECT_EQ(j["fields"]["id3v1"]["title"], "Titre v1");
    EXPECT_EQ(OffsetsOf(j, "id3v2_tag_past_end"), std::vector<json>{0});
    EXPECT_EQ(SeverityOf(j, "analysis_failed"), "info");
    ASSERT_EQ(OffsetsOf(j, "analysis_failed").size(), 1u);
    EXPECT_FALSE(OffsetsOf(j, "analysis_failed")[0].is_null());
    EXPECT_EQ(j["summary"]["health"], "warning");
    EXPECT_TRUE(f.a.form.Readable());
}

// Nothing of the file reads: the failure is an error and the file counts as unreadable.
TEST(FactsAfterFailure, NothingReadIsAnError) {
    const AnalysedBytes f(Bytes{1, 2});
    const json j = FactsOf(f);
    EXPECT_EQ(SeverityOf(j, "analysis_failed"), "error");
    EXPECT_EQ(j["summary"]["health"], "error");
    EXPECT_FALSE(f.a.form.Readable());
}

// The status line ends on the file's verdict when its health calls for a look.
TEST(StatusVerdict, TheLineSaysTheHealth) {
    const AnalysedBytes f(Audio(6));
    const std::optional<StreamSummary> s = AnalyseStream(f.path, StreamOriginOf(f.a.form));
    ASSERT_TRUE(s);
    const std::string plain = StreamStatusLine(s);
    ASSERT_TRUE(plain.ends_with(" · flux sain"));
    const struct {
        Health health;
        std::string line;
    } cases[] = {
        {Health::Ok, plain},
        {Health::Info, plain},
        {Health::Warning, plain + " · fichier à vérifier"},
        {Health::Error, plain + " · fichier abîmé"},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusLineWithVerdict(s, c.health), c.line);
    // The walk's findings count in the health: a cut last frame.
    const AnalysedBytes cut(Bytes(Audio(6)).raw(MpegFrame(0xFFFB9064, 100)));
    const auto walked = AnalyseStream(cut.path, StreamOriginOf(cut.a.form));
    EXPECT_EQ(HealthWithStream(cut.a.form.Facts, walked), Health::Warning);
    EXPECT_EQ(HealthWithStream(f.a.form.Facts, s), Health::Ok);
}

// A v2.4 tag with a footer ("3DI"), as taggers append it after the audio.
Bytes Id3v24WithFooter(const Bytes& frames) {
    Bytes b;
    b.text("ID3").u8(4).u8(0).u8(0x10).synchsafe(static_cast<uint32_t>(frames.size())).raw(frames);
    return b.text("3DI").u8(4).u8(0).u8(0x10).synchsafe(static_cast<uint32_t>(frames.size()));
}

Bytes ApeTagOf(const Bytes& item) {
    const auto size = static_cast<uint32_t>(item.size() + 32);
    return Bytes().raw(ApeBlock(size, 1, 0xA0)).raw(item).raw(ApeBlock(size, 1, 0x80));
}

// Each misplaced tag found where it lies, shown in the facts, and the stream
// walk's junk gone where the bytes are a tag; a sound file says none of it.
TEST(TagPlacement, MisplacedTagsAtTheirOffsets) {
    const Bytes title = Frame3("TIT2", Bytes().u8(0).text("Titre"));
    const Bytes lead = Id3v2Tag(3, title);
    const Bytes audio = Audio(6);
    const auto n = [](const Bytes& b) { return static_cast<int64_t>(b.size()); };
    // The tag's size claims 600 bytes of padding that are the first frames.
    const Bytes into = Id3v2Tag(3, title, static_cast<uint32_t>(title.size() + 600));
    const Bytes junk = Bytes().fill(100, 0x20);
    const struct {
        const char* name;
        Bytes file;
        std::string code;
        std::vector<json> at;
        std::string tags;  // summary.tags, joined
    } cases[] = {
        {"sound", Bytes(lead).raw(audio).raw(Id3v1Tag("v1")), "", {}, "ID3v2.3 ID3v1.0"},
        {"ID3v2 after the audio", Bytes(lead).raw(audio).raw(Id3v24WithFooter(Frame4("TALB", Bytes().u8(0).text("Fin")))).raw(Id3v1Tag("v1")),
         "id3v2_after_audio", {n(lead) + n(audio)}, "ID3v2.3 ID3v2.4 ID3v1.0"},
        // Without a footer it is found from the last frame, by the walk.
        {"ID3v2.3 after the audio", Bytes(lead).raw(audio).raw(Id3v2Tag(3, title)).raw(Id3v1Tag("v1")),
         "id3v2_after_audio", {n(lead) + n(audio)}, "ID3v2.3 ID3v1.0"},
        {"two ID3v1", Bytes(lead).raw(audio).raw(Id3v1Tag("a")).raw(Id3v1Tag("b")), "id3v1_several",
         {n(lead) + n(audio)}, "ID3v2.3 ID3v1.0"},
        {"ID3v1 before APE", Bytes(lead).raw(audio).raw(Id3v1Tag("v1")).raw(ApeTagOf(ApeItem("Title", "x"))),
         "id3v1_not_last", {n(lead) + n(audio)}, "ID3v2.3 ID3v1.0 APEv2"},
        {"ID3v2 after other bytes", Bytes(junk).raw(lead).raw(audio), "id3v2_not_first", {100}, "ID3v2.3"},
        {"ID3v2 size into the audio", Bytes(into).raw(audio), "id3v2_size_into_audio", {n(into)}, "ID3v2.3"},
    };
    const char* codes[] = {"id3v2_after_audio", "id3v1_several", "id3v1_not_last", "id3v2_not_first",
                           "id3v2_size_into_audio"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysedBytes f(c.file);
        AddStreamFacts(f.a.form.Facts, AnalyseStream(f.path, StreamOriginOf(f.a.form)));
        const json j = FactsOf(f);
        for (const char* code : codes) EXPECT_EQ(OffsetsOf(j, code), code == c.code ? c.at : std::vector<json>{}) << code;
        std::string tags;
        for (const json& t : j["summary"]["tags"]) tags += (tags.empty() ? "" : " ") + t.get<std::string>();
        EXPECT_EQ(tags, c.tags);
        // The trailing tags are no junk after the stream.
        EXPECT_EQ(OffsetsOf(j, "stream_junk_after"), std::vector<json>{});
    }
}

// What the misplaced tags hold is in the facts; the panes keep the seed's reading.
TEST(TagPlacement, MisplacedTagsAreInTheFactsAlone) {
    const Bytes audio = Audio(6);
    const Bytes lead = Id3v2Tag(3, Frame3("TIT2", Bytes().u8(0).text("Titre")));
    const AnalysedBytes after(Bytes(audio).raw(Id3v24WithFooter(Frame4("TALB", Bytes().u8(0).text("Fin")))));
    const json a = FactsOf(after);
    ASSERT_EQ(a["fields"]["id3v2"].size(), 1u);
    EXPECT_EQ(a["fields"]["id3v2"][0]["offset"], static_cast<int64_t>(audio.size()));
    EXPECT_EQ(a["summary"]["album"], "Fin");
    EXPECT_EQ(after.memo2(), std::vector<std::string>{"Pas de tag ID3v2"});

    const AnalysedBytes before(Bytes(lead).raw(audio).raw(Id3v1Tag("Cache")).raw(ApeTagOf(ApeItem("Artist", "x"))));
    const json b = FactsOf(before);
    EXPECT_EQ(b["fields"]["id3v1"]["title"], "Cache");
    EXPECT_EQ(before.memo1().front(), "Pas de tag ID3v1");
}

Bytes Text(std::string_view s) { return Bytes().u8(0).text(s); }

// A frame with flag bytes of its own: v2.3 sizes, v2.4 synchsafe ones.
Bytes FlaggedFrame(uint8_t version, std::string_view id, uint16_t flags, const Bytes& body) {
    Bytes b = Bytes().text(id);
    if (version == 4)
        b.synchsafe(static_cast<uint32_t>(body.size()));
    else
        b.be32(static_cast<uint32_t>(body.size()));
    return b.be16(flags).raw(body);
}

Bytes Picture(uint8_t type, std::string_view description) {
    return Bytes{0}.text("image/png").u8(0).u8(type).text(description).u8(0).fill(8, 0x89);
}

// Each fault of a tag's structure at the frame where it lies (10: the first
// frame; `second`: the frame after a TIT2 of "Titre"); sound tags of each
// version say none of them.
TEST(Id3v2Checks, EachFaultAtItsFrame) {
    const Bytes title3 = Frame3("TIT2", Text("Titre")), title4 = Frame4("TIT2", Text("Titre"));
    const int64_t second = 10 + static_cast<int64_t>(title3.size());
    const struct {
        const char* name;
        uint8_t version;
        Bytes frames;
        uint32_t tagSize;  // 0: that of the frames
        std::string code;
        std::vector<json> at;
    } cases[] = {
        {"sound v2.3", 3, Bytes(title3).raw(Frame3("TXXX", Bytes{0}.text("a").u8(0).text("1"))).raw(Frame3("TXXX", Bytes{0}.text("b").u8(0).text("2")))
             .raw(Frame3("APIC", Picture(3, "a"))).raw(Frame3("APIC", Picture(4, "b"))), 0, "", {}},
        {"sound v2.4", 4, Bytes(title4).raw(Frame4("TDRC", Text("2006"))).raw(Frame4("TPE1", Bytes{3}.text("Zoé"))), 0, "", {}},
        {"sound v2.2", 2, Frame2("TT2", Text("Titre")).raw(Frame2("TP1", Text("A"))), 0, "", {}},
        {"bad identifier", 3, Bytes(title3).raw(Frame3("TAL!", Text("x"))), 0, "id3v2_bad_frame_id", {second}},
        {"garbage after the frames", 3, Bytes(title3).text("tit2").zeros(20), 0, "id3v2_bad_frame_id", {second}},
        {"reserved v2.3 flags", 3, Bytes(title3).raw(FlaggedFrame(3, "TALB", 0x0010, Text("x"))), 0,
         "id3v2_frame_flags_reserved", {second}},
        {"reserved v2.4 flags", 4, FlaggedFrame(4, "TALB", 0x8000, Text("x")), 0, "id3v2_frame_flags_reserved", {10}},
        {"data length off by one", 4, FlaggedFrame(4, "TALB", 0x0001, Bytes().synchsafe(3).raw(Text("xyz"))), 0,
         "id3v2_data_length_mismatch", {10}},
        {"UTF-16 without a byte order mark", 3, Frame3("TALB", Bytes{1}.text("x\0y\0")), 0, "id3v2_text_undecodable", {10}},
        {"odd UTF-16", 3, Frame3("TALB", Bytes{1}.raw({0xFF, 0xFE}).text("x\0y")), 0, "id3v2_text_undecodable", {10}},
        {"bad UTF-8", 4, Frame4("TALB", Bytes{3}.raw({0xC3, 0x28})), 0, "id3v2_text_undecodable", {10}},
        {"unknown encoding", 3, Frame3("TALB", Bytes{7}.text("x")), 0, "id3v2_text_undecodable", {10}},
        {"UTF-8 in v2.3", 3, Bytes(title3).raw(Frame3("TALB", Bytes{3}.text("Zoé"))), 0, "id3v2_utf8_in_v23", {second}},
        {"TYER in v2.4", 4, Bytes(title4).raw(Frame4("TYER", Text("2006"))), 0, "id3v2_deprecated_frame", {second}},
        {"two titles", 3, Bytes(title3).raw(title3), 0, "id3v2_frame_repeated", {second}},
        {"two TXXX of one description", 3,
         Frame3("TXXX", Bytes{0}.text("a").u8(0).text("1")).raw(Frame3("TXXX", Bytes{0}.text("a").u8(0).text("2"))), 0,
         "id3v2_frame_repeated", {10 + 14}},
        {"empty genre", 3, Bytes(title3).raw(Frame3("TCON", Bytes{0})), 0, "id3v2_empty_genre", {second}},
        {"padding over 64 KiB", 3, Bytes(title3).zeros(70000), 0, "id3v2_padding_large", {second}},
        {"two front covers", 3, Frame3("APIC", Picture(3, "a")).raw(Frame3("APIC", Picture(3, "b"))), 0,
         "picture_type_repeated", {10 + 10 + static_cast<int64_t>(Picture(3, "a").size())}},
        {"no front cover", 3, Frame3("APIC", Picture(4, "a")).raw(Frame3("APIC", Picture(5, "b"))), 0,
         "picture_no_front_cover", {10}},
    };
    const char* codes[] = {"id3v2_bad_frame_id", "id3v2_frame_flags_reserved", "id3v2_data_length_mismatch",
                           "id3v2_text_undecodable", "id3v2_utf8_in_v23", "id3v2_deprecated_frame",
                           "id3v2_frame_repeated", "id3v2_empty_genre", "id3v2_padding_large",
                           "picture_type_repeated", "picture_no_front_cover"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AnalysedBytes f(Bytes(Id3v2Tag(c.version, c.frames, c.tagSize)).raw(Audio()));
        const json j = FactsOf(f);
        for (const char* code : codes) EXPECT_EQ(OffsetsOf(j, code), code == c.code ? c.at : std::vector<json>{}) << code;
    }
}

// A fault repeated in every frame is said once, with the count of the others.
TEST(Id3v2Checks, OneProblemPerKindAndTag) {
    Bytes frames;
    for (int i = 0; i < 5; ++i) frames.raw(FlaggedFrame(3, "TALB", 0x0001, Text("x")));
    const AnalysedBytes f(Bytes(Id3v2Tag(3, frames)).raw(Audio()));
    const json j = FactsOf(f);
    ASSERT_EQ(OffsetsOf(j, "id3v2_frame_flags_reserved"), std::vector<json>{10});
    for (const json& p : j["problems"])
        if (p["code"] == "id3v2_frame_flags_reserved") {
            EXPECT_TRUE(p["message"].get<std::string>().ends_with("(et 4 autres dans ce tag)"));
        }
}

// A repeat is found however many distinct frames come before it: among a
// few, among hundreds, and a key seen early still counts late.
TEST(Id3v2Checks, RepeatsFoundAmongManyDistinctFrames) {
    const auto described = [](int i) { return Frame3("TXXX", Bytes{0}.text("d" + std::to_string(i)).u8(0).text("v")); };
    const struct {
        int distinct;  // TXXX frames of distinct descriptions first
        int repeated;  // then a second one of this description, or none (-1)
    } cases[] = {{3, -1}, {3, 0}, {3, 2}, {31, 30}, {32, 0}, {33, 32}, {40, 0}, {40, 39}, {300, 150}, {300, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.distinct) + " distinct, repeat of " + std::to_string(c.repeated));
        Bytes frames;
        for (int i = 0; i < c.distinct; ++i) frames.raw(described(i));
        const int64_t repeatAt = 10 + static_cast<int64_t>(frames.size());
        if (c.repeated >= 0) frames.raw(described(c.repeated));
        const AnalysedBytes f(Bytes(Id3v2Tag(3, frames)).raw(Audio()));
        EXPECT_EQ(OffsetsOf(FactsOf(f), "id3v2_frame_repeated"),
                  c.repeated >= 0 ? std::vector<json>{repeatAt} : std::vector<json>{});
    }
}

Bytes DataFile(const std::string& name) {
    std::ifstream in(std::string(SONDEUR_TEST_DATA) + "/" + name, std::ios::binary);
    return Bytes().raw(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

// MPEG audio in a RIFF/WAVE file: a fmt chunk of format 0x55, then the frames in a data chunk.
Bytes RiffWave(const Bytes& audio) {
    Bytes fmt = Bytes().le16(0x55).le16(2).le32(44100).le32(16000).le16(1).le16(0);
    Bytes b = Bytes().text("WAVE").text("fmt ").le32(static_cast<uint32_t>(fmt.size())).raw(fmt);
    b.text("data").le32(static_cast<uint32_t>(audio.size())).raw(audio);
    return Bytes().text("RIFF").le32(static_cast<uint32_t>(b.size())).raw(b);
}

// The facts follow the bytes, the panes the extension; the sound controls say nothing.
TEST(ContentChecks, FactsFollowTheBytes) {
    const struct {
        const char* name;
        Bytes file;
        std::string path;
        std::string format;
        std::string code;
        std::string memo2;  // the pane's first line, as the extension's analysis writes it
    } cases[] = {
        {"ASF named .mp3", DataFile("ffmpeg-wmav2-22050-mono.wma"), "a.mp3", "ASF audio", "format_not_extension",
         "Pas de tag ID3v2"},
        {"MPEG named .wma", DataFile("lame-cbr128-44100-stereo.mp3"), "a.wma", "MPEG-1 Layer III", "format_not_extension", ""},
        {"Layer II named .wma", DataFile("ffmpeg-mp2-24000-mono.mp2"), "a.wma", "MPEG-2 Layer II", "format_not_extension", ""},
        {"MPEG in RIFF", RiffWave(Audio(6)), "a.mp3", "MPEG-1 Layer III", "riff_wrapper", "Pas de tag ID3v2"},
        {"sound MP3", DataFile("lame-cbr128-44100-stereo.mp3"), "a.mp3", "MPEG-1 Layer III", "", ""},
        {"sound WMA", DataFile("ffmpeg-wmav2-22050-mono.wma"), "a.wma", "ASF audio", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysedBytes f(c.file, c.path);
        AddStreamFacts(f.a.form.Facts, AnalyseStream(f.path, StreamOriginOf(f.a.form)));
        const json j = FactsOf(f);
        EXPECT_EQ(j["summary"]["format"], c.format);
        for (const char* code : {"format_not_extension", "riff_wrapper"})
            EXPECT_EQ(OffsetsOf(j, code), code == c.code ? std::vector<json>{0} : std::vector<json>{}) << code;
        if (!c.memo2.empty()) {
            EXPECT_EQ(f.memo2().front(), c.memo2);
        }
        EXPECT_TRUE(j["fields"].contains("stream"));
        EXPECT_FALSE(j["fields"]["stream"].is_null());
        EXPECT_EQ(j["summary"]["health"], c.code.empty() ? "ok" : "warning");
    }
}

// The damage set of lame's and ffmpeg's files, tagged by mutagen and cut or
// altered byte by byte (tests/data/make-tag-checks): every fault where the
// making put it, every sound control silent.
TEST(TagChecks, EveryFaultOfTheDamageSetAtItsByteAndNoOther) {
    const std::vector<DamageRow> rows = ReadDamageSet("tag-checks.txt");
    ASSERT_GE(rows.size(), 25u);
    int controls = 0;
    for (const DamageRow& r : rows) {
        SCOPED_TRACE(r.file);
        // The same whether the run builds every structure (JSON) or the summary only (text, CSV).
        for (FactsLevel level : {FactsLevel::Full, FactsLevel::Summary})
            EXPECT_EQ(ProblemsOf(std::string(SONDEUR_TEST_DATA) + "/tag-checks/" + r.file, nullptr, r.placeless, level),
                      r.problems);
        if (r.problems.empty()) ++controls;
    }
    EXPECT_GE(controls, 4);
}

}  // namespace
}  // namespace sondeur::test
