// The facts of byte-built files: what each structure gives, the faults they
// list, and hostile layouts that must stay finite, valid JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "report/Report.h"
#include "support/Mp3Builder.h"
#include "support/ReportJson.h"

namespace sondeur::test {
namespace {

using nlohmann::json;

// Builds small MP3 files byte by byte, has them analysed, and checks the JSON report that comes
// out. The helpers below make frame bodies, which are wrapped in frames, then in a tag, and
// followed by plain audio frames so that the file has a stream. The result is read in three
// places: "summary" for the values chosen among the sources, "fields" for what a structure holds,
// and "problems" for the faults found. Expected offsets are sums of header and body sizes, so a
// change to a helper's layout moves them.
json FactsOf(const AnalysedBytes& f) { return JsonReportOf(f); }
// The same after the walk of the stream (--stream).
json WalkedFactsOf(const AnalysedBytes& f) { return JsonReportOf(f, true); }

// Keeps the report's order and its repeats, so comparing the result with a full list also proves
// that no other problem was raised; an empty list means a file without faults.
std::vector<std::string> Codes(const json& j) {
    std::vector<std::string> codes;
    for (const json& p : j["problems"]) codes.push_back(p["code"]);
    return codes;
}

// The closing zero is what separates an id from the fields after it, and one child id from the
// next in a table.
Bytes Latin1z(std::string_view s) { return Bytes().text(s).u8(0); }

// The four numbers are the start and end in milliseconds, then two byte offsets whose all-ones
// value means that the times are to be used instead. A body is the id, its zero and 16 bytes
// before any sub-frame: 18 bytes for the id "a", a size that the offsets expected further down
// rely on.
Bytes Chap(std::string_view id, uint32_t start, uint32_t end, const Bytes& sub = {}) {
    return Bytes().raw(Latin1z(id)).be32(start).be32(end).be32(0xFFFFFFFF).be32(0xFFFFFFFF).raw(sub);
}

// Flag bit 2 marks a top-level table and bit 1 an ordered one, so 3 is a root and 1 a table meant
// to be reached from another. The count is one byte, which limits a table to 255 children.
Bytes Ctoc(std::string_view id, uint8_t flags, std::initializer_list<std::string_view> children) {
    Bytes b = Latin1z(id);
    b.u8(flags).u8(static_cast<uint8_t>(children.size()));
    for (auto c : children) b.raw(Latin1z(c));
    return b;
}

// The leading 0 is the text encoding, ISO-8859-1.
Bytes Title3(std::string_view t) { return Frame3("TIT2", Bytes().u8(0).text(t)); }

// An MPEG-1 Layer III stream of `frames` frames at 128 kbit/s.
Bytes Stream(int frames) {
    // At 128 kbit/s and 44100 Hz a frame without padding takes 144 * 128000 / 44100 = 417 bytes,
    // rounded down, so the length given here agrees with the header and the next frame starts
    // where a reader expects it.
    Bytes b;
    for (int i = 0; i < frames; ++i) b.raw(MpegFrame(0xFFFB9064, 417));
    return b;
}

// Every case is one v2.3 tag before 40 audio frames. These last a little over a second, so
// chapters that end by 950 ms fit, while the one that ends at 999999 ms is past the end.
TEST(Facts, ChaptersInTheirTableOrderAndTheFaultsOfTheirTables) {
    struct Case {
        const char* name;
        Bytes frames;
        std::vector<int64_t> starts;  // of the summary's chapters, in order
        // The complete list, in the order of the report; an empty one requires that nothing is
        // raised.
        std::vector<std::string> codes;
    };
    // In the cycle case, t names itself and u names t back: two faults, yet the chapter "a", named
    // by both tables, comes out once. In the case of chapters left out, the table gives b then a
    // (500, 0), and the rest follow by start, c at 100 before d at 900, under a single problem for
    // the two. The oversized sub-frame claims 5000 bytes where 2 are left, and its chapter is kept
    // all the same; a chapter cut inside its times is not.
    const Case cases[] = {
        {"table order over file order",
         Bytes()
             .raw(Frame3("CHAP", Chap("b", 500, 900, Title3("B"))))
             .raw(Frame3("CHAP", Chap("a", 0, 500, Title3("A"))))
             .raw(Frame3("CTOC", Ctoc("toc", 3, {"a", "b"}))),
         {0, 500},
         {}},
        {"no table: by start", Bytes().raw(Frame3("CHAP", Chap("b", 500, 900))).raw(Frame3("CHAP", Chap("a", 0, 500))),
         {0, 500},
         {}},
        {"backwards and past the end", Bytes().raw(Frame3("CHAP", Chap("a", 800, 100))).raw(Frame3("CHAP", Chap("z", 0, 999999))),
         {0, 800},
         {"id3v2_chap_backwards", "id3v2_chap_past_end"}},
        {"a child that names no chapter", Bytes().raw(Frame3("CHAP", Chap("a", 0, 5))).raw(Frame3("CTOC", Ctoc("t", 3, {"a", "nope"}))),
         {0},
         {"id3v2_ctoc_missing_child"}},
        {"tables in a cycle, one naming itself",
         Bytes()
             .raw(Frame3("CHAP", Chap("a", 0, 5)))
             .raw(Frame3("CTOC", Ctoc("t", 3, {"u", "t", "a"})))
             .raw(Frame3("CTOC", Ctoc("u", 1, {"t", "a"}))),
         {0},
         {"id3v2_ctoc_cycle", "id3v2_ctoc_cycle"}},
        {"a sub-frame larger than its chapter",
         Bytes().raw(Frame3("CHAP", Chap("a", 0, 5, Bytes().text("TIT2").be32(5000).be16(0).u8(0).text("x")))),
         {0},
         {"id3v2_subframe_past_end"}},
        {"chapters the table leaves out: after those it lists, by start",
         Bytes()
             .raw(Frame3("CHAP", Chap("d", 900, 950)))
             .raw(Frame3("CHAP", Chap("b", 500, 900)))
             .raw(Frame3("CHAP", Chap("c", 100, 200)))
             .raw(Frame3("CHAP", Chap("a", 0, 500)))
             .raw(Frame3("CTOC", Ctoc("toc", 3, {"b", "a"}))),
         {500, 0, 100, 900},
         {"id3v2_chap_unlisted"}},
        {"a chapter too short for its times", Bytes().raw(Frame3("CHAP", Bytes().raw(Latin1z("a")).be32(1))), {},
         {"id3v2_chap_short"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysedBytes f(Bytes().raw(Id3v2Tag(3, c.frames)).raw(Stream(40)));
        const json j = FactsOf(f);
        std::vector<int64_t> starts;
        // Starts are enough to tell the chapters apart, as no two chapters of a case share one;
        // their order here is the order under test.
        for (const json& ch : j["summary"]["chapters"]) starts.push_back(ch["start_ms"]);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(Codes(j), c.codes);
    }
}

// There is no table, so the order is by start. Chapter i starts at i ms, which makes the last
// index and its start the same number. Three frames last about 78 ms, so nearly all these chapters
// end after the audio; the test therefore looks at the chapters and not at the problems.
TEST(Facts, TenThousandChaptersStayFinite) {
    Bytes frames;
    std::vector<std::string_view> none;
    for (int i = 0; i < 10000; ++i) frames.raw(Frame3("CHAP", Chap("c" + std::to_string(i), i, i + 1)));
    AnalysedBytes f(Bytes().raw(Id3v2Tag(3, frames)).raw(Stream(3)));
    const json j = FactsOf(f);
    EXPECT_EQ(j["summary"]["chapters"].size(), 10000u);
    EXPECT_EQ(j["summary"]["chapters"][9999]["start_ms"], 9999);
}

// A table of contents cut after its element id (no flags, no count), then a
// top-level one: the chapters come from the second, in v2.3 and v2.4 alike.
TEST(Facts, ATableWithoutFlagsBeforeATopLevelOne) {
    for (uint8_t version : {3, 4}) {
        SCOPED_TRACE(static_cast<int>(version));
        // The two versions write a frame's size differently, plain in v2.3 and seven bits to a
        // byte in v2.4. The bodies here are under 128 bytes, where both ways give the same four
        // bytes.
        auto frame = [&](std::string_view id, const Bytes& body) {
            return version == 3 ? Frame3(id, body) : Frame4(id, body);
        };
        // The cut table comes first on purpose: a reader that settled on the first table it met,
        // or gave up at the fault, would not get to the one that names the chapter.
        AnalysedBytes f(Bytes()
                            .raw(Id3v2Tag(version, Bytes()
                                                       .raw(frame("CHAP", Chap("a", 0, 500)))
                                                       .raw(frame("CTOC", Latin1z("x")))
                                                       .raw(frame("CTOC", Ctoc("toc", 3, {"a"})))))
                            .raw(Stream(40)));
        const json j = FactsOf(f);
        ASSERT_EQ(j["summary"]["chapters"].size(), 1u);
        EXPECT_EQ(Codes(j), std::vector<std::string>{"id3v2_ctoc_short"});
        // 48 in all: the tag's header, the chapter's frame (10 of header and the 18 bytes of an
        // "a" chapter), then the header of the short table.
        EXPECT_EQ(j["problems"][0]["offset"], 10 + (10 + 18) + 10);  // the short table's content
    }
}

// Tables that each list the next, as many as a tag can hold, and diamonds
// that reach one table by many paths: each table is walked once, on a stack
// of the walk's own.
TEST(Facts, LongChainsOfTablesAreWalkedOnceWithoutRecursion) {
    // Large enough that one nested call per table would risk exhausting the call stack.
    constexpr int kTables = 100000;
    Bytes frames;
    frames.raw(Frame3("CHAP", Chap("end", 7, 9)));
    // Table i names table i + 1 twice, so the paths from t0 to the chapter double at each step, 2
    // to the power 100000 of them. A walk that did not remember the tables it had visited would
    // never finish.
    for (int i = 0; i < kTables; ++i) {
        const std::string next = i + 1 < kTables ? "t" + std::to_string(i + 1) : "end";
        const std::string twin = i + 1 < kTables ? "t" + std::to_string(i + 1) : "end";
        Bytes toc = Latin1z("t" + std::to_string(i));
        // t0 alone carries the top-level flag, which gives the walk a single root; the other
        // tables can be reached through the chain alone.
        toc.u8(i == 0 ? 3 : 1).u8(2).raw(Latin1z(next)).raw(Latin1z(twin));
        frames.raw(Frame3("CTOC", toc));
    }
    AnalysedBytes f(Bytes().raw(Id3v2Tag(3, frames)).raw(Stream(3)));
    const json j = FactsOf(f);
    ASSERT_EQ(j["summary"]["chapters"].size(), 1u);
    EXPECT_EQ(j["summary"]["chapters"][0]["start_ms"], 7);
    // A child named twice is no cycle: meeting a table again after it has been walked must not be
    // reported as one, and the chapter above must not be listed twice either.
    EXPECT_TRUE(Codes(j).empty());
}

// Chapters nested in chapters past the depth the facts decode are said, once,
// where the walk stopped.
TEST(Facts, NestingPastTheDecodedDepthIsSaid) {
    // Built from the inside out: c3 goes into c2, that into c1, that into c0, which makes four
    // levels of chapters in the tag.
    Bytes inner = Frame3("CHAP", Chap("c3", 0, 1));
    for (int depth = 2; depth >= 0; --depth) inner = Frame3("CHAP", Chap("c" + std::to_string(depth), 0, 1, inner));
    AnalysedBytes f(Bytes().raw(Id3v2Tag(3, inner)).raw(Stream(3)));
    const json j = FactsOf(f);
    ASSERT_EQ(Codes(j), std::vector<std::string>{"id3v2_subframes_too_deep"});
    EXPECT_EQ(j["problems"][0]["severity"], "info");
    // The outermost chapter's frame starts at 10, right after the tag's header. The check asks for
    // a place further in, without fixing at which byte the walk stops.
    EXPECT_GT(j["problems"][0]["offset"].get<int64_t>(), 10);
}

// A chapter stored unsynchronised has no file offsets of its own: a fault in
// its sub-frames is placed at the chapter frame.
TEST(Facts, AFaultInsideAnUnsynchronisedChapterIsPlacedAtItsFrame) {
    // The body is stored as it is, although the frame will be flagged as unsynchronised: its eight
    // FF bytes are followed by another FF or by the "T" of TIT2, never by a zero, so undoing the
    // scheme removes nothing.
    const Bytes body = Chap("a", 0, 5, Bytes().text("TIT2").be32(5000).be16(0).u8(0).text("x"));
    Bytes chap;
    // The frame is written by hand to set its flags: the last 2 marks the unsynchronisation. The
    // size is split into groups of seven bits, of which the two lowest are enough here: the body
    // has 30 bytes, written 0, 0, 0, 30.
    chap.text("CHAP").u8(0).u8(0).u8(static_cast<uint8_t>(body.size() >> 7)).u8(body.size() & 0x7F).u8(0).u8(2).raw(body);
    AnalysedBytes f(Bytes().raw(Id3v2Tag(4, chap)).raw(Stream(3)));
    const json j = FactsOf(f);
    ASSERT_EQ(Codes(j), std::vector<std::string>{"id3v2_subframe_past_end"});
    // This is the chapter's own frame header, just after the 10 bytes of the tag's header, and not
    // the sub-frame's place inside the body.
    EXPECT_EQ(j["problems"][0]["offset"], 10);
}

TEST(Facts, ChaptersPastWhatTheTableCanCountFollowIt) {
    // A table holds at most 255 entries: the chapters after them are not lost.
    Bytes frames;
    // The table goes before the chapters it names, so its children have to be matched by id once
    // the whole tag is read.
    Bytes toc = Latin1z("toc");
    toc.u8(3).u8(255);
    for (int i = 0; i < 255; ++i) toc.raw(Latin1z("c" + std::to_string(i)));
    frames.raw(Frame3("CTOC", toc));
    // Chapter i starts at 10 * i ms. The first 255 come from the table and the rest by start, so
    // if both parts are joined properly the starts rise by 10 all the way through.
    for (int i = 0; i < 10000; ++i) frames.raw(Frame3("CHAP", Chap("c" + std::to_string(i), 10 * i, 10 * i + 10)));
    AnalysedBytes f(Bytes().raw(Id3v2Tag(3, frames)).raw(Stream(3)));
    const json j = FactsOf(f);
    const json& chapters = j["summary"]["chapters"];
    ASSERT_EQ(chapters.size(), 10000u);
    for (size_t i = 0; i < chapters.size(); ++i) ASSERT_EQ(chapters[i]["start_ms"], 10 * i) << i;
    // The problem is looked up by its code instead of comparing the whole list, because chapters
    // that run past three frames of audio are faults as well.
    const auto p = std::find_if(j["problems"].begin(), j["problems"].end(),
                                [](const json& q) { return q["code"] == "id3v2_chap_unlisted"; });
    ASSERT_NE(p, j["problems"].end());
    EXPECT_EQ((*p)["severity"], "info");
    // 10000 chapters less the 255 of the table leave 9745, told in one message with its digits
    // grouped.
    EXPECT_EQ((*p)["message"], "9 745 chapitres qu'aucune table des chapitres ne nomme, placés après les autres");
}

// A LAME frame: Info header with every field, then the LAME extension whose
// CRC covers the 190 bytes before it.
Bytes LameFrame(bool goodCrc, uint8_t vbrMethod = 1) {
    // A complete audio frame comes first and its beginning is overwritten at the end, so the frame
    // keeps the 417 bytes its header promises whatever is put in it.
    Bytes frame = MpegFrame(0xFFFB9064, 417);
    Bytes head;
    // The name "Info" sits at byte 36, after 4 bytes of header and 32 of side information. The 15
    // sets four flag bits, for the frame count, byte count, seek table and quality that follow in
    // that order; leaving one out would shift the LAME part.
    head.raw(kMpeg1Layer3Header).zeros(32).text("Info").be32(15).be32(40).be32(16718).zeros(100).be32(57);
    // The low-pass is in units of 100 Hz: 170 gives 17000.
    head.text("LAME3.100").u8(vbrMethod).u8(170);  // revision 0, CBR unless told; lowpass 17 kHz
    // The peak is a fixed-point number where 0x00800000 is 1.0, so half of that gives 0.5.
    head.be32(0x00400000);                          // peak 0.5
    // The top three bits hold 1 for the radio gain, 0x0200 is the sign, and the low bits are
    // tenths of a decibel: 65 gives 6.5.
    head.be16(0x2000 | 0x0200 | 65);                // radio, negative: -6.5 dB
    head.be16(0);                                   // no album gain
    // Delay and padding share three bytes, 12 bits each: 576 is 0x240 and 1404 is 0x57C, written
    // together as 24 05 7C.
    head.u8(0x24).u8(128).be24(576 << 12 | 1404);   // flags, bitrate, delay and padding
    head.u8(0).u8(0).be16(0).be32(16718).be16(0x1234);
    uint16_t crc = 0;
    // Runs before the CRC itself is appended, so that head holds exactly the 190 bytes it must
    // cover. The CRC starts at zero and takes the low bit first, with 0xA001 as the reversed
    // polynomial.
    for (size_t i = 0; i < head.size(); ++i) {
        crc ^= head.data()[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    // Flipping one bit makes the CRC wrong for certain and leaves all other fields alone.
    head.be16(goodCrc ? crc : crc ^ 1);
    for (size_t i = 0; i < head.size(); ++i) frame[i] = head.data()[i];
    return frame;
}

// Both passes expect the same values: a wrong CRC is reported, and clears tag_crc_ok, but does not
// discard what the tag says.
TEST(Facts, LameTagDelayPaddingGainAndItsCrc) {
    for (bool good : {true, false}) {
        SCOPED_TRACE(good ? "good CRC" : "wrong CRC");
        AnalysedBytes f(Bytes().raw(LameFrame(good)).raw(Stream(40)));
        const json j = FactsOf(f);
        const json& lame = j["fields"]["lame"];
        EXPECT_EQ(lame["encoder"], "LAME3.100");
        EXPECT_EQ(lame["encoder_delay"], 576);
        EXPECT_EQ(lame["encoder_padding"], 1404);
        EXPECT_EQ(lame["lowpass_hz"], 17000);
        EXPECT_EQ(lame["peak"], 0.5);
        EXPECT_EQ(lame["track_gain_db"], -6.5);
        EXPECT_EQ(lame["tag_crc_ok"], good);
        EXPECT_EQ(j["summary"]["gapless"], (json{{"encoder_delay", 576}, {"encoder_padding", 1404}}));
        EXPECT_EQ(j["summary"]["replaygain"]["source"], "LAME");
        EXPECT_EQ(j["fields"]["xing"]["key"], "Info");
        // The count is that of the audio frames; the Info frame that carries it is a 41st in the
        // file and adds nothing to the duration.
        EXPECT_EQ(j["fields"]["xing"]["frames"], 40);
        EXPECT_EQ(j["summary"]["bitrate_mode"], "CBR");
        EXPECT_EQ(j["summary"]["duration_source"], "xing");
        EXPECT_DOUBLE_EQ(j["summary"]["duration_s"].get<double>(), 40 * 1152 / 44100.0);
        EXPECT_EQ(Codes(j), good ? std::vector<std::string>{} : std::vector<std::string>{"lame_tag_crc"});
    }
}

TEST(Facts, TheRatesModeAsLameSaysItAndTheDurationLessDelayAndPadding) {
    struct Case {
        uint8_t method;
        const char* mode;        // without a walk of the stream: LAME's word
        const char* walkedMode;  // the frames, all of a rate, say CBR; ABR only where they vary
    };
    // Methods 1 and 8 read as constant, 2 and 9 as average, 4 as variable, and 0, which names no
    // method, still gives CBR under an "Info" header. The audio is the same each time, so the
    // difference in the modes comes from that one byte.
    for (const Case& c : {Case{1, "CBR", "CBR"}, Case{8, "CBR", "CBR"}, Case{2, "ABR", "CBR"}, Case{9, "ABR", "CBR"},
                          Case{4, "VBR", "CBR"}, Case{0, "CBR", "CBR"}}) {
        SCOPED_TRACE(c.method);
        AnalysedBytes f(Bytes().raw(LameFrame(true, c.method)).raw(Stream(40)));
        const json j = FactsOf(f);
        EXPECT_EQ(j["summary"]["bitrate_mode"], c.mode);
        EXPECT_EQ(j["summary"]["encoder"], "LAME3.100");
        // 40 frames of the Info header, less LAME's 576 and 1404 samples.
        EXPECT_DOUBLE_EQ(j["summary"]["gapless_duration_s"].get<double>(), (40 * 1152 - 576 - 1404) / 44100.0);
        // The walk finds the 40 frames that the header announces, so the trimmed duration stands:
        // 46080 samples less 1980 leave 44100, exactly one second.
        const json walked = WalkedFactsOf(f);
        EXPECT_EQ(walked["summary"]["bitrate_mode"], c.walkedMode);
        EXPECT_DOUBLE_EQ(walked["summary"]["gapless_duration_s"].get<double>(), (40 * 1152 - 576 - 1404) / 44100.0);
    }
    // Frames of two rates after LAME's ABR word: an average rate.
    Bytes varied;
    // The second header says 160 kbit/s, hence 522 bytes a frame. Twenty pairs make 40 frames,
    // which keeps the header's count true while the rate varies.
    for (int i = 0; i < 20; ++i) varied.raw(MpegFrame(0xFFFB9064, 417)).raw(MpegFrame(0xFFFBA064, 522));
    AnalysedBytes abr(Bytes().raw(LameFrame(true, 2)).raw(varied));
    EXPECT_EQ(WalkedFactsOf(abr)["summary"]["bitrate_mode"], "ABR");
    // One frame more than the header counts: no exact duration to trim.
    AnalysedBytes more(Bytes().raw(LameFrame(true)).raw(Stream(41)));
    EXPECT_EQ(WalkedFactsOf(more)["summary"]["gapless_duration_s"], nullptr);
}

TEST(Facts, TagsInTheFilesOrderAndTheSummarysSources) {
    // An ID3v2.4 title, an APE artist, an ID3v1 album: each field from the first source that has it.
    const Bytes ape = Bytes().le32(6).le32(0).text("Artist").u8(0).text("Aaaaaa");
    // An item is the value's length, its flags, the key, a zero and the value. This title is there
    // to lose against the ID3v2 one.
    const Bytes apeItems = Bytes().le32(6).le32(0).text("Title").u8(0).text("Ttitle").raw(ape);
    // The size in an APE tag counts the items and the 32-byte footer, but not the header.
    const auto apeSize = static_cast<uint32_t>(apeItems.size()) + 32;
    const Bytes tail = Bytes().raw(ApeBlock(apeSize, 2, 0xA0)).raw(apeItems).raw(ApeBlock(apeSize, 2, 0x80));
    Bytes v1 = Id3v1Tag("v1 title");
    // The album field starts at 63, after "TAG" and two fields of 30 bytes.
    for (size_t i = 0; i < 8; ++i) v1[63 + i] = static_cast<uint8_t>("v1 album"[i]);
    AnalysedBytes f(Bytes()
                        .raw(Id3v2Tag(4, Frame4("TIT2", Bytes().u8(3).text("Titre"))))
                        .raw(Stream(5))
                        .raw(tail)
                        .raw(v1));
    const json j = FactsOf(f);
    EXPECT_EQ(j["summary"]["tags"], (json{"ID3v2.4", "APEv2", "ID3v1.0"}));
    EXPECT_EQ(j["summary"]["title"], "Titre");
    EXPECT_EQ(j["summary"]["artist"], "Aaaaaa");
    EXPECT_EQ(j["summary"]["album"], "v1 album");
    EXPECT_EQ(j["summary"]["genre"], "Rock");
    EXPECT_EQ(j["fields"]["ape"][0]["items"][1]["values"], (json{"Aaaaaa"}));
    EXPECT_EQ(j["fields"]["id3v1"]["genre"], 17);
    EXPECT_EQ(j["summary"]["format"], "MPEG-1 Layer III");
    EXPECT_EQ(j["summary"]["duration_source"], "bitrate");
}

TEST(Facts, Lyrics3BeforeTheId3v1Tag) {
    // A field is three letters, a length of five digits and the value. The é is a single Latin-1
    // byte, which makes the lyrics 8 bytes long; the report gives them back in UTF-8.
    const std::string fields = "IND00002" "10" "LYR00008" "Il \xe9tait" "ETT00005" "Titre";
    const std::string body = "LYRICSBEGIN" + fields;
    char size[7];
    // The six digits count from LYRICSBEGIN to the last field, without themselves or the end mark:
    // 11 + 10 + 16 + 13 = 50, written "000050". The seventh char is for the terminator.
    std::snprintf(size, sizeof size, "%06zu", body.size());
    const Bytes v2 = Bytes().text(body).text(size).text("LYRICS200");
    AnalysedBytes f(Bytes().raw(Stream(5)).raw(v2).raw(Id3v1Tag("v1")));
    const json j = FactsOf(f);
    const json& l = j["fields"]["lyrics3"];
    EXPECT_EQ(l["version"], "2.00");
    EXPECT_EQ(l["offset"], 5 * 417);
    EXPECT_EQ(l["size"], v2.size());
    ASSERT_EQ(l["fields"].size(), 3u);
    EXPECT_EQ(l["fields"][1]["name"], "lyrics");
    EXPECT_EQ(l["fields"][1]["value"], "Il était");
    EXPECT_EQ(j["summary"]["tags"], (json{"Lyrics3v2", "ID3v1.0"}));
    // The stream ends where the trailing tags begin.
    EXPECT_DOUBLE_EQ(j["summary"]["duration_s"].get<double>(), 5 * 417 * 8 / 128000.0);

    // The older form has no length before its end mark, so the text is whatever lies between the
    // two marks.
    AnalysedBytes v1(Bytes().raw(Stream(5)).text("LYRICSBEGIN").text("la la").text("LYRICSEND").raw(Id3v1Tag("v1")));
    const json j1 = FactsOf(v1);
    EXPECT_EQ(j1["fields"]["lyrics3"]["version"], "1.00");
    EXPECT_EQ(j1["fields"]["lyrics3"]["lyrics"], "la la");
}

TEST(Facts, BinaryValuesByOffsetAndSizeAndAStoredFrameUndecoded) {
    const Bytes priv = Bytes().raw(Latin1z("owner")).raw({1, 2, 3});
    AnalysedBytes f(Bytes()
                        .raw(Id3v2Tag(4, Bytes().raw(Frame4("PRIV", priv)).raw(
                                             Bytes().text("TIT2").synchsafe(3).be16(0x0008).raw({1, 2, 3}))))
                        .raw(Stream(3)));
    const json j = FactsOf(f);
    const json& frames = j["fields"]["id3v2"][0]["frames"];
    // 26 is the tag's header, the frame's header and "owner" with its zero; the three bytes after
    // it are the data.
    EXPECT_EQ(frames[0]["data"], (json{{"offset", 10 + 10 + 6}, {"size", 3}}));
    EXPECT_EQ(frames[1]["kind"], "stored");  // compressed: never decoded
    EXPECT_FALSE(frames[1].contains("values"));
}

TEST(Facts, TheWalkGivesTheExactDurationAndNamesTheBytesAfterTheLastFrame) {
    Bytes junk;
    // Each byte is 7 more than the last, modulo 256, so an FF is followed by 06 and no frame
    // header can appear by chance in the junk.
    for (int i = 0; i < 300; ++i) junk.u8(static_cast<uint8_t>(i * 7 + 1));
    AnalysedBytes f(Bytes().raw(Stream(12)).raw(junk));
    Report r{f.path, f.a.form, f.a.host, false, std::nullopt};
    // Has to come before the report is written: it adds the results of the walk to r, and the
    // duration's source depends on them.
    AddStream(r);
    std::string out;
    AppendJson(out, r);
    const json j = json::parse(out);
    EXPECT_EQ(j["summary"]["duration_source"], "frames");
    EXPECT_DOUBLE_EQ(j["summary"]["duration_s"].get<double>(), 12 * 1152 / 44100.0);
    EXPECT_EQ(Codes(j), std::vector<std::string>{"stream_junk_after"});
    EXPECT_EQ(j["problems"][0]["offset"], 12 * 417);
    EXPECT_EQ(j["fields"]["stream"]["trailing_junk_bytes"], 300);
}

TEST(Facts, ARefusedFileHasNoneAndAnotherFileReplacesThem) {
    // One object opens the three files in turn, since the test is about what remains from one to
    // the next.
    Analysis a;
    TempDir dir;
    a.open(dir.write("a.mp3", Bytes().raw(Id3v2Tag(3, Title3("Premier"))).raw(Stream(3))));
    EXPECT_EQ(a.form.Facts.summary.title, "Premier");
    a.open(dir.write("b.ogg", Bytes().raw(Id3v2Tag(3, Title3("Autre")))));
    EXPECT_EQ(a.form.Facts.summary.title, "Premier");  // a refused file leaves everything as it was
    // This file is accepted and has no tag, so a title still present after it could come from
    // nowhere but the first file.
    a.open(dir.write("c.mp3", Bytes().raw(Stream(3))));
    EXPECT_FALSE(a.form.Facts.summary.title.has_value());
    EXPECT_EQ(a.form.Facts.fields.Find("id3v2"), nullptr);
}

}  // namespace
}  // namespace sondeur::test
