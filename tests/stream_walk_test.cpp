// The stream walk: real files against what ffprobe and lame say of them,
// and small fixtures for the tails, the faults and the free format.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "stream/StreamWalk.h"
#include "support/AsfBuilder.h"
#include "support/Fixtures.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

// Runs the analysis as the window does, then the walk from what it recorded.
std::optional<StreamSummary> Walk(const std::string& path, const std::atomic<bool>* cancel = nullptr) {
    Analysis a;
    a.open(path);
    return AnalyseStream(path, StreamOriginOf(a.form), cancel);
}

int64_t RoundedMs(int64_t samples, int64_t rate) { return (2 * samples * 1000 + rate) / (2 * rate); }

struct Expected {
    std::string file, gapless, mode, kbps, junk, at;
    int64_t frames = 0, samples = 0, rate = 0, bytes = 0;
    int cut = 0;
    int64_t before = 0;
};

std::vector<Expected> ReadExpected() {
    std::ifstream in(std::string(SONDEUR_TEST_DATA) + "/stream-expected.txt");
    std::vector<Expected> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("asf ", 0) == 0 || line.rfind("free ", 0) == 0) continue;
        std::istringstream s(line);
        Expected e;
        s >> e.file >> e.frames >> e.samples >> e.rate >> e.bytes >> e.gapless >> e.mode >> e.kbps >> e.junk >>
            e.at >> e.cut >> e.before;
        rows.push_back(e);
    }
    return rows;
}

TEST(StreamWalk, RealFilesGiveWhatTheEncodersAndFfprobeSay) {
    const std::vector<Expected> rows = ReadExpected();
    // The damaged copies (prefixed, spliced) hold figures that ffprobe and
    // lame give of the intact file: on the copies both tools miscount, as
    // make-stream shows and says why.
    ASSERT_EQ(rows.size(), 15u);
    for (const Expected& e : rows) {
        SCOPED_TRACE(e.file);
        const auto s = Walk(std::string(SONDEUR_TEST_DATA) + "/stream/" + e.file);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->frames, e.frames);
        EXPECT_EQ(s->samples, e.samples);
        EXPECT_EQ(s->durationMs, RoundedMs(e.samples, e.rate));
        if (e.gapless == "-")
            EXPECT_FALSE(s->gaplessDurationMs);
        else
            EXPECT_EQ(s->gaplessDurationMs, RoundedMs(std::stoll(e.gapless), e.rate));
        EXPECT_EQ(s->bitrateMode == BitrateMode::Cbr ? "CBR" : "VBR", e.mode);
        if (e.kbps != "-") {
            EXPECT_EQ(s->minKbps, std::stoi(e.kbps));
            EXPECT_EQ(s->maxKbps, std::stoi(e.kbps));
        } else {
            EXPECT_LT(s->minKbps, s->maxKbps);
        }
        // ffprobe hands spliced bytes over with the frame before them.
        const int64_t frameBytes = e.bytes - (e.junk == "-" ? 0 : std::stoll(e.junk));
        EXPECT_EQ(s->avgKbps, (2 * frameBytes * 8 * e.rate + e.samples * 1000) / (2 * e.samples * 1000));
        EXPECT_EQ(s->mismatchedFrames, 0);
        EXPECT_EQ(s->junkBytes, e.junk == "-" ? 0 : std::stoll(e.junk));
        EXPECT_EQ(s->firstJunkOffset, e.at == "-" ? std::nullopt : std::optional<int64_t>(std::stoll(e.at)));
        EXPECT_EQ(s->truncatedLastFrame, e.cut == 1);
        EXPECT_EQ(s->junkBeforeBytes, e.before);
    }
}

// The rows of stream-expected.txt that start with the tag, the tag taken off.
std::vector<std::string> TaggedRows(const std::string& tag) {
    std::ifstream in(std::string(SONDEUR_TEST_DATA) + "/stream-expected.txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(tag + " ", 0) == 0) rows.push_back(line.substr(tag.size() + 1));
    return rows;
}

TEST(StreamWalk, AsfFilesLastTheirPlayLessThePrerollAsFfprobePlaysThem) {
    int files = 0;
    for (const std::string& line : TaggedRows("asf")) {
        std::istringstream row(line);
        std::string name;
        int64_t ms = 0;
        row >> name >> ms;
        SCOPED_TRACE(name);
        const auto s = Walk(std::string(SONDEUR_TEST_DATA) + "/" + name);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->frameCounted);
        EXPECT_EQ(s->durationMs, ms);
        ++files;
    }
    EXPECT_EQ(files, 4);
}

// What the line says of the real files: every fault made into them, and
// "flux sain" of the others.
TEST(StreamWalk, RealFilesSayTheirFaults) {
    const std::string info = "l'en-tête Info annonce ";
    const std::pair<const char*, std::string> damaged[] = {
        // The 1000 bytes put in front start with a header, which Memo3 shows.
        {"prefixed.mp3", "le flux commence à 0x3E8 (l'en-tête affiché à 0x0 n'en fait pas partie)"},
        {"spliced-vbr.mp3", "11 octets parasites à 0x856"},
        {"junk.mp3", "7 octets parasites à 0x11F4"},
        // Each cut leaves the Xing or Info frame's counts of the whole file.
        {"cut-vbr.mp3", "l'en-tête Xing annonce 22 trames, 15 comptées · l'en-tête Xing annonce 3 955 octets, "
                        "2 808 comptés · dernière trame tronquée"},
        {"cut.mp3", info + "40 trames, 20 comptées · " + info + "17 135 octets, 8 558 comptés · dernière trame tronquée"},
    };
    for (const Expected& e : ReadExpected()) {
        SCOPED_TRACE(e.file);
        const std::string line = StreamStatusLine(Walk(std::string(SONDEUR_TEST_DATA) + "/stream/" + e.file));
        std::string findings = "flux sain";
        for (const auto& [file, said] : damaged)
            if (e.file == file) findings = said;
        EXPECT_TRUE(line.ends_with(") · " + findings) || line.ends_with("kbit/s · " + findings)) << line;
    }
    // twolame's Layer II stream under the name of Layer I.
    TempDir dir;
    const std::string line = StreamStatusLine(Walk(dir.write(
        "twolame.mp1", ReadWholeFile(std::string(SONDEUR_TEST_DATA) + "/stream/twolame.mp2"))));
    EXPECT_EQ(line, "Durée exacte : 1,008 s · 42 trames · CBR 192 kbit/s · flux Layer II dans un fichier .mp1");
}

// A free-format file of lame's, which ffprobe cannot open: the figures are
// those of lame's decoder.
TEST(StreamWalk, FreeFormatRealFileGivesWhatLamesDecoderSays) {
    int files = 0;
    for (const std::string& line : TaggedRows("free")) {
        std::istringstream row(line);
        std::string name;
        int64_t frames = 0, samples = 0, rate = 0, kbps = 0;
        row >> name >> frames >> samples >> rate >> kbps;
        SCOPED_TRACE(name);
        const auto s = Walk(std::string(SONDEUR_TEST_DATA) + "/stream/" + name);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->frames, frames);
        EXPECT_EQ(s->gaplessDurationMs, RoundedMs(samples, rate));
        EXPECT_EQ(s->minKbps, kbps);
        EXPECT_EQ(s->maxKbps, kbps);
        EXPECT_TRUE(StreamStatusLine(s).ends_with(" · flux sain"));
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(StreamWalk, AsfPlayAndPrerollInMilliseconds) {
    struct Case { uint64_t play; uint64_t preroll; std::optional<int64_t> ms; };
    const Case cases[] = {
        {41210000, 3100, 1021},
        {41214999, 0, 4121},  // rounded down
        {41215000, 0, 4122},  // halves up
        {10000000, 1000, 0},
        {10000000, 1001, std::nullopt},  // preroll longer than the play
        {UINT64_MAX, 0, std::nullopt},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play);
        Bytes body;
        body.zeros(16 + 8 + 8 + 8).le64(c.play).le64(0).le64(c.preroll).zeros(4 + 4 + 4 + 4);
        const std::string path = dir.write("t.wma", AsfFile(AsfObject(AsfFilePropertiesGuid, body)));
        Analysis a;
        a.open(path);
        const auto s = AnalyseStream(path, StreamOriginOf(a.form));
        EXPECT_EQ(s ? std::optional<int64_t>(s->durationMs) : std::nullopt, c.ms);
    }
}

// The packet counts of the File Properties object, of the Data object and
// of the packets that the file holds whole.
TEST(StreamWalk, AsfPacketCountsAgreeOrTheLineSaysSo) {
    struct Case {
        const char* what;
        uint64_t header, data;
        uint32_t flags;
        size_t packetBytes;  // after the Data object's header, whose size counts three packets
        std::string line;
        uint64_t dataSize = 50 + 300;
    };
    const Case cases[] = {
        {"all agree", 3, 3, 2, 300, "Durée exacte : 1,000 s"},
        // A size near 2^63: the packets are those the file holds, with no overflow on the way.
        {"a Data object of 2^63 - 1 bytes", 3, 3, 2, 300, "Durée exacte : 1,000 s", INT64_MAX},
        {"a Data object of 2^63 - 40 bytes", 3, 3, 2, 250,
         "Durée exacte : 1,000 s · 2 paquets entiers dans le fichier, 3 annoncés", INT64_MAX - 39},
        {"the Data object counts another", 3, 4, 2, 300, "Durée exacte : 1,000 s · l'objet Data annonce 4 paquets, l'en-tête 3"},
        {"the file cut inside its packets", 3, 3, 2, 250,
         "Durée exacte : 1,000 s · 2 paquets entiers dans le fichier, 3 annoncés"},
        // Broadcast: the counts are not known yet.
        {"a broadcast", 0, 0, 1, 300, "Durée exacte : 1,000 s"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes props;
        props.zeros(16 + 8 + 8).le64(c.header).le64(10000000).le64(0).le64(0).le32(c.flags).le32(100).le32(100).le32(0);
        Bytes data;
        data.zeros(16).le64(c.data).le16(0x0101).fill(c.packetBytes, 0x82);
        const std::string path = dir.write(
            "t.wma", AsfFile(AsfObject(AsfFilePropertiesGuid, props), AsfObject(AsfDataObjectGuid, c.dataSize, data)));
        Analysis a;
        a.open(path);
        const auto s = AnalyseStream(path, StreamOriginOf(a.form));
        ASSERT_TRUE(s);
        EXPECT_EQ(StreamStatusLine(s), c.line);
    }
}

TEST(StreamWalk, TrailingTagsEndTheAudio) {
    const auto s = Walk(std::string(SONDEUR_TEST_DATA) + "/stream/tagged.mp3");
    ASSERT_TRUE(s);
    // An APE tag of two blocks and one item, then the ID3v1 tag.
    const int64_t ape = 32 + 4 + 4 + 7 + 9 + 32;
    EXPECT_EQ(s->audioEnd, static_cast<int64_t>(ReadWholeFile(std::string(SONDEUR_TEST_DATA) +
                                                             "/stream/tagged.mp3").size()) - 128 - ape);
    EXPECT_EQ(s->walkEnd, s->audioEnd);
}

// MPEG-1 Layer III, 44100 Hz, joint stereo: 417 bytes, 418 when padded.
constexpr uint32_t kPlain = 0xFFFB9044, kPadded = 0xFFFB9244;

Bytes Frames(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.raw(MpegFrame(kPlain, 417));
    return b;
}

struct Fixture {
    TempDir dir;
    std::optional<StreamSummary> walk(const Bytes& bytes, const char* name = "x.mp3") {
        return Walk(dir.write(name, bytes));
    }
};

TEST(StreamWalk, TailsOfEveryKindEndTheAudioWithoutJunk) {
    const Bytes id3v1 = Bytes().text("TAG").zeros(125);
    const Bytes lyrics3v2 = Bytes().text("LYRICSBEGIN").text("LYR00003abc").text("000022").text("LYRICS200");
    const Bytes lyrics3v1 = Bytes().text("LYRICSBEGIN").text("des paroles").text("LYRICSEND");
    Bytes apeV1;  // a footer alone, no header flag: size counts the items and the footer
    apeV1.le32(4).le32(0).text("Key").u8(0).text("Valu");
    apeV1.text("APETAGEX").le32(1000).le32(16 + 32).le32(1).le32(0).zeros(8);
    struct Case { const char* name; Bytes tail; };
    const Case cases[] = {
        {"none", Bytes()},
        {"ID3v1", id3v1},
        {"Lyrics3 v2 and ID3v1", Bytes().raw(lyrics3v2).raw(id3v1)},
        {"Lyrics3 v1", lyrics3v1},
        {"APE v1 and ID3v1", Bytes().raw(apeV1).raw(id3v1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const auto s = f.walk(Bytes().raw(Frames(5)).raw(c.tail));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->frames, 5);
        EXPECT_EQ(s->audioEnd, 5 * 417);
        EXPECT_EQ(s->junkBytes, 0);
        EXPECT_FALSE(s->truncatedLastFrame);
    }
}

TEST(StreamWalk, FaultsBetweenFrames) {
    Fixture f;
    // A frame in mono, a false sync inside junk, then the stream again.
    Bytes b;
    b.raw(Frames(2)).raw(MpegFrame(0xFFFB90C4, 417)).raw(Frames(1));
    const size_t junkAt = b.size();
    b.text("xx").be32(kPlain).text("yy").raw(Frames(2)).raw(MpegFrame(kPadded, 418));
    const auto s = f.walk(b);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frames, 7);
    EXPECT_EQ(s->mismatchedFrames, 1);
    EXPECT_EQ(s->junkBytes, 8);
    EXPECT_EQ(s->firstJunkOffset, static_cast<int64_t>(junkAt));
    EXPECT_FALSE(s->truncatedLastFrame);
    EXPECT_EQ(s->bitrateMode, BitrateMode::Cbr);
    EXPECT_EQ(s->durationMs, RoundedMs(7 * 1152, 44100));
}

TEST(StreamWalk, JunkIsToldFromFramesAroundIt) {
    struct Case { const char* name; Bytes junk1, junk2; int64_t junk; };
    const Case cases[] = {
        // One frame between two stretches of junk: its header, the same as
        // the frame's before, makes up for the junk after it.
        {"junk on both sides of a frame", Bytes().text("xyz"), Bytes().text("abcd"), 7},
        // A header of the stream at the start of junk: taken for a frame
        // until the frame found inside it shows otherwise.
        {"junk that starts like a frame", Bytes().be32(kPlain).text("zz"), Bytes(), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Bytes b;
        b.raw(Frames(3)).raw(c.junk1).raw(Frames(1)).raw(c.junk2).raw(Frames(2));
        const auto s = f.walk(b);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->frames, 6);
        EXPECT_EQ(s->junkBytes, c.junk);
        EXPECT_EQ(s->firstJunkOffset, 3 * 417);
    }
}

TEST(StreamWalk, WhereNoFrameFollowsTheAudioEndsAndNothingIsJunk) {
    Fixture f;
    Bytes b;
    b.raw(Frames(3)).text("des octets qui ne sont pas des trames").be32(kPlain).zeros(10);
    const auto s = f.walk(b);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frames, 3);
    EXPECT_EQ(s->junkBytes, 0);
    EXPECT_FALSE(s->firstJunkOffset);
    EXPECT_EQ(s->walkEnd, 3 * 417);
}

TEST(StreamWalk, ALastFrameCutShortIsCountedAndFlagged) {
    Fixture f;
    const auto s = f.walk(Bytes().raw(Frames(3)).raw(MpegFrame(kPlain, 417)).text("TAG").zeros(125), "x.mp3");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->truncatedLastFrame);
    // The frame runs into the ID3v1 tag: cut short.
    const auto cut = f.walk(Bytes().raw(Frames(3)).raw(MpegFrame(kPlain, 300)).text("TAG").zeros(125), "y.mp3");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->frames, 4);
    EXPECT_TRUE(cut->truncatedLastFrame);
    EXPECT_EQ(cut->walkEnd, 3 * 417 + 300);
}

// A Xing frame of LAME in MPEG-1 stereo: key at +36, all four fields, then
// the LAME header with delay 576 and padding 1000.
Bytes XingFrame(const char* key, uint32_t frames, uint32_t bytes = 0) {
    Bytes b;
    b.be32(kPlain).zeros(32).text(key).be32(0x0F).be32(frames).be32(bytes).zeros(100).be32(0);
    b.text("LAME3.100").zeros(12).be24(576 << 12 | 1000);
    b.zeros(417 - b.size());
    return b;
}

TEST(StreamWalk, TheVbrFrameIsNoAudioAndLameGivesTheGaplessDuration) {
    struct Case { const char* name; Bytes first; int frames; std::optional<int64_t> gapless; };
    Bytes vbri;
    vbri.be32(kPlain).zeros(32).text("VBRI").zeros(417 - 40);
    const Case cases[] = {
        {"Info", XingFrame("Info", 10), 10, RoundedMs(10 * 1152 - 1576, 44100)},
        {"Xing", XingFrame("Xing", 10), 10, RoundedMs(10 * 1152 - 1576, 44100)},
        // The LAME header describes another stream: frames lost or added.
        {"Xing counting 11", XingFrame("Xing", 11), 10, std::nullopt},
        {"VBRI", vbri, 10, std::nullopt},
        {"plain first frame", MpegFrame(kPlain, 417), 11, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const auto s = f.walk(Bytes().raw(c.first).raw(Frames(10)));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->frames, c.frames);
        EXPECT_EQ(s->gaplessDurationMs, c.gapless);
    }
}

TEST(StreamWalk, FreeFormatFramesAreFoundByTheirNextSync) {
    Fixture f;
    // Bitrate index 0: 300 bytes a frame, 301 when padded.
    Bytes b;
    for (int i = 0; i < 6; ++i) b.raw(i == 3 ? MpegFrame(0xFFFB0244, 301) : MpegFrame(0xFFFB0044, 300));
    b.text("TAG").zeros(125);
    const auto s = f.walk(b);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frames, 6);
    EXPECT_EQ(s->junkBytes, 0);
    EXPECT_EQ(s->bitrateMode, BitrateMode::Cbr);
    EXPECT_EQ(s->minKbps, 92);  // 300 x 44100 / 144000, rounded
    EXPECT_FALSE(s->truncatedLastFrame);
}

// A free-format header of another kind in junk: the search for its next
// sync passes over the stream's frames, which are then found where they are.
TEST(StreamWalk, AFreeFormatStreamAfterAFreeFormatHeaderOfAnotherKind) {
    Fixture f;
    Bytes b;
    b.be32(0xFFF30064).fill(100, 0xFF);  // MPEG-2 Layer III, free format: no frame of its kind follows
    for (int i = 0; i < 6; ++i) b.raw(MpegFrame(0xFFFB0044, 300));
    const auto s = f.walk(b);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->streamOffset, 104);
    EXPECT_EQ(s->frames, 6);
    EXPECT_EQ(s->junkBytes, 0);
    EXPECT_EQ(s->minKbps, 92);
}

// Free-format starts chain like any other and compete with the starts
// inside them; what follows the last frame, not a tag, is junk at the end.
TEST(StreamWalk, FreeFormatStartsAndTheBytesAfterTheLastFrame) {
    constexpr uint32_t kFree = 0xFFFB0044;     // MPEG-1 Layer III, 44100 Hz, free format
    constexpr uint32_t kFreeLayer1 = 0xFFFF0000;
    constexpr uint32_t kOtherRate = 0xFFFBE444;  // 48000 Hz, 320 kbit/s: 960 bytes
    auto freeFrames = [&](int n) {
        Bytes b;
        for (int i = 0; i < n; ++i) b.raw(MpegFrame(kFree, 300));
        return b;
    };
    // 324 bytes, with Layer I free-format headers at 40 and 200.
    const Bytes foreignHeader = Bytes().text("SONDEUR").zeros(33).be32(kFreeLayer1).zeros(156).be32(kFreeLayer1).zeros(120);
    Bytes lead = Bytes().zeros(30).be32(kFree).zeros(168).be32(kFree).zeros(168);
    const Bytes id3v1 = Bytes().text("TAG").zeros(125);
    Bytes id3v24Footer;  // 5 bytes of body, then the footer that repeats the header
    id3v24Footer.text("ID3").u8(4).u8(0).u8(0x10).synchsafe(5).text("abcde").text("3DI").u8(4).u8(0).u8(0x10).synchsafe(5);
    struct Case { const char* what; Bytes file; std::string line; };
    const Case cases[] = {
        {"two free-format headers in a foreign header before the stream", Bytes().raw(foreignHeader).raw(Frames(34)),
         "Durée exacte : 0,888 s · 34 trames · CBR 128 kbit/s · le flux commence à 0x144"},
        {"a free-format header and one of its kind before fixed-rate frames", Bytes().raw(lead).raw(Frames(12)),
         "Durée exacte : 0,313 s · 12 trames · CBR 128 kbit/s · le flux commence à 0x176 (l'en-tête affiché à 0x1E "
         "n'en fait pas partie)"},
        {"a free-format stream cut in its fourth frame", Bytes().raw(freeFrames(3)).raw(MpegFrame(kFree, 121)),
         "Durée exacte : 0,104 s · 4 trames · CBR 92 kbit/s · dernière trame tronquée"},
        {"a free-format frame longer than the stream's length",
         Bytes().raw(freeFrames(3)).raw(MpegFrame(kFree, 400)).raw(freeFrames(2)),
         "Durée exacte : 0,157 s · 6 trames · CBR 92 kbit/s · 100 octets parasites à 0x4B0"},
        {"a whole free-format stream of two frames", freeFrames(2), "Durée exacte : 0,052 s · 2 trames · CBR 92 kbit/s · flux sain"},
        {"bytes after the last frame", Bytes().raw(Frames(5)).fill(1000, 0x55),
         "Durée exacte : 0,131 s · 5 trames · CBR 128 kbit/s · 1 000 octets parasites après la dernière trame à 0x825"},
        {"one byte after the last frame", Bytes().raw(Frames(5)).u8(0),
         "Durée exacte : 0,131 s · 5 trames · CBR 128 kbit/s · 1 octet parasite après la dernière trame à 0x825"},
        {"a cut frame of another rate after the last", Bytes().raw(Frames(5)).raw(MpegFrame(kOtherRate, 804)),
         "Durée exacte : 0,131 s · 5 trames · CBR 128 kbit/s · 804 octets parasites après la dernière trame à 0x825"},
        {"two whole frames and a block that begins with a lower-case tag", Bytes().raw(Frames(2)).text("tag").zeros(125),
         "Durée exacte : 0,052 s · 2 trames · CBR 128 kbit/s · 128 octets parasites après la dernière trame à 0x342"},
        {"junk before an ID3v1 tag", Bytes().raw(Frames(5)).fill(10, 0x20).raw(id3v1),
         "Durée exacte : 0,131 s · 5 trames · CBR 128 kbit/s · 10 octets parasites après la dernière trame à 0x825"},
        {"an ID3v2 tag after the last frame", Bytes().raw(Frames(5)).raw(Id3v2Tag(3, Frame3("TIT2", Bytes().u8(0).text("Fin")))),
         "Durée exacte : 0,131 s · 5 trames · CBR 128 kbit/s · flux sain"},
        {"junk before an ID3v2.4 tag found by its footer", Bytes().raw(Frames(5)).fill(7, 0x20).raw(id3v24Footer),
         "Durée exacte : 0,131 s · 5 trames · CBR 128 kbit/s · 7 octets parasites après la dernière trame à 0x825"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const auto s = f.walk(c.file);
        EXPECT_EQ(StreamStatusLine(s), c.line);
    }
}

// The damaged real files of make-stream-faults: ffprobe's count, and the
// bytes that the making put after the stream.
TEST(StreamWalk, DamagedRealFilesGiveWhatFfprobeAndTheMakingSay) {
    std::ifstream in(std::string(SONDEUR_TEST_DATA) + "/stream-faults.txt");
    int files = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string name, at;
        int64_t frames = 0, start = 0, trailing = 0;
        int cut = 0;
        row >> name >> frames >> start >> trailing >> at >> cut;
        SCOPED_TRACE(name);
        const auto s = Walk(std::string(SONDEUR_TEST_DATA) + "/stream/" + name);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->frames, frames);
        EXPECT_EQ(s->streamOffset, start);
        EXPECT_EQ(s->trailingJunkBytes, trailing);
        EXPECT_EQ(s->trailingJunkOffset, at == "-" ? std::nullopt : std::optional<int64_t>(std::stoll(at)));
        EXPECT_EQ(s->truncatedLastFrame, cut == 1);
        EXPECT_EQ(s->junkBytes, 0);
        ++files;
    }
    EXPECT_EQ(files, 6);
}

TEST(StreamWalk, MixedBitRatesAreVbr) {
    Fixture f;
    // 32 kbit/s (104 bytes) and 320 kbit/s (1044 bytes).
    const auto s = f.walk(Bytes().raw(MpegFrame(0xFFFB1044, 104)).raw(MpegFrame(0xFFFBE044, 1044)).raw(Frames(2)));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bitrateMode, BitrateMode::Vbr);
    EXPECT_EQ(s->minKbps, 32);
    EXPECT_EQ(s->maxKbps, 320);
    EXPECT_EQ(s->avgKbps, (2 * (104 + 1044 + 834) * 8 * 44100 + 4 * 1152 * 1000) / (2 * 4 * 1152 * 1000));
}

// The stream found where it is, whatever stands before it and whatever the
// extension says, and the line that tells what was found.
TEST(StreamWalk, FindsTheStreamItselfAndSaysWhatItFound) {
    constexpr uint32_t kLayer2 = 0xFFFD8044;  // MPEG-1 Layer II, 128 kbit/s, 44100 Hz: 417 bytes too
    constexpr uint32_t k320 = 0xFFFBE044;     // Layer III at 320 kbit/s: 1044 bytes
    const std::string cbr20 = "Durée exacte : 0,522 s · 20 trames · CBR 128 kbit/s";
    Bytes layer2;
    for (int i = 0; i < 20; ++i) layer2.raw(MpegFrame(kLayer2, 417));
    Bytes vbrHalf;
    for (int i = 0; i < 5; ++i) vbrHalf.raw(MpegFrame(kPlain, 417)).raw(MpegFrame(k320, 1044));
    const Bytes title = Frame3("TIT2", Bytes().u8(0).text("Titre"));  // 16 bytes
    struct Case {
        const char* what;
        Bytes file;
        const char* name;
        int64_t frames, offset, before;
        std::string line;
    };
    const Case cases[] = {
        {"a byte of junk before the first frame", Bytes().zeros(1).raw(Frames(20)), "x.mp3", 20, 1, 1,
         cbr20 + " · le flux commence à 0x1"},
        // Memo3 shows the header that the junk starts with.
        {"400 bytes of junk that start like a frame", Bytes().be32(kPlain).fill(396, 0x55).raw(Frames(20)), "x.mp3",
         20, 400, 400,
         cbr20 + " · le flux commence à 0x190 (l'en-tête affiché à 0x0 n'en fait pas partie)"},
        {"5000 bytes of junk with a header inside",
         Bytes().fill(1000, 0xAB).be32(kPlain).fill(3996, 0xAB).raw(Frames(20)), "x.mp3", 20, 5000, 5000,
         cbr20 + " · le flux commence à 0x1388 (l'en-tête affiché à 0x3E8 n'en fait pas partie)"},
        // The tag: 10 bytes, the title frame, 64 bytes of padding with a
        // header 10 bytes in, which Memo3 shows.
        {"a false sync inside the ID3v2 tag",
         Id3v2Tag(3, Bytes().raw(title).zeros(10).be32(kPlain).zeros(50)).raw(Frames(20)), "x.mp3", 20, 90, 0,
         cbr20 + " · le flux commence à 0x5A (l'en-tête affiché à 0x24 n'en fait pas partie)"},
        // Two headers chain, the third is junk: no stream starts there.
        {"a false sync followed by one good-looking frame only",
         Bytes().be32(kPlain).zeros(413).be32(kPlain).zeros(413).text("junk!").raw(Frames(20)), "x.mp3", 20, 839,
         839, cbr20 + " · le flux commence à 0x347 (l'en-tête affiché à 0x0 n'en fait pas partie)"},
        // The title frame's size goes past the end of the file: the lister
        // fails, Memo3 shows nothing, the tag's own size still holds.
        {"an ID3v2 walk that fails mid-tag",
         Bytes().text("ID3").u8(3).u8(0).u8(0).synchsafe(16).text("TIT2").be32(0xFFFFFF).be16(0).text("abcdef")
             .raw(Frames(20)),
         "x.mp3", 20, 26, 0, cbr20 + " · flux sain"},
        // ID3v2.4 with an extended header of 6 bytes, which the lister
        // reads as a frame whose size runs past the end: it fails.
        {"an extended-header tag",
         Bytes().text("ID3").u8(4).u8(0).u8(0x40).synchsafe(6 + 16).synchsafe(6).u8(1).u8(0)
             .raw(Frame4("TIT2", Bytes().u8(0).text("Titre"))).raw(Frames(20)),
         "x.mp3", 20, 32, 0, cbr20 + " · flux sain"},
        // Memo3 looks for Layer I or Layer III headers and finds none.
        {"a Layer II stream named .mp1", layer2, "x.mp1", 20, 0, 0, cbr20 + " · flux Layer II dans un fichier .mp1"},
        {"a Layer II stream named .mp3", layer2, "x.mp3", 20, 0, 0, cbr20 + " · flux Layer II dans un fichier .mp3"},
        {"a Layer II stream named .mp2", layer2, "x.mp2", 20, 0, 0, cbr20 + " · flux sain"},
        {"a Xing header that announces 16 frames for 70",
         Bytes().raw(XingFrame("Xing", 16, 71 * 417)).raw(Frames(70)), "x.mp3", 70, 0, 0,
         "Durée exacte : 1,829 s · 70 trames · CBR 128 kbit/s · l'en-tête Xing annonce 16 trames, 70 comptées"},
        {"a Xing header that announces fewer bytes", Bytes().raw(XingFrame("Xing", 70, 1000)).raw(Frames(70)),
         "x.mp3", 70, 0, 0,
         "Durée exacte : 1,829 s (sans délai ni remplissage de l'encodeur : 1,793 s) · 70 trames · CBR 128 kbit/s · "
         "l'en-tête Xing annonce 1 000 octets, 29 607 comptés"},
        // Several findings come in the order: start, VBR header, layer.
        {"junk, a Xing header that announces 16 frames for 70, Layer III named .mp2",
         Bytes().zeros(1).raw(XingFrame("Xing", 16, 71 * 417)).raw(Frames(70)), "x.mp2", 70, 1, 1,
         "Durée exacte : 1,829 s · 70 trames · CBR 128 kbit/s · le flux commence à 0x1 · l'en-tête Xing annonce 16 "
         "trames, 70 comptées · flux Layer III dans un fichier .mp2"},
        // A copy of a header of the stream in the junk: taken for a frame
        // until the frame found inside it shows otherwise.
        {"junk spliced inside a VBR stream",
         Bytes().raw(vbrHalf).be32(kPlain).text("abc").raw(vbrHalf), "x.mp3", 20, 0, 0,
         "Durée exacte : 0,522 s · 20 trames · VBR 128–320 kbit/s (moy. 224) · 7 octets parasites à 0x1C89"},
        {"a truncated last frame", Bytes().raw(Frames(20)).be32(kPlain).zeros(196), "x.mp3", 21, 0, 0,
         "Durée exacte : 0,549 s · 21 trames · CBR 128 kbit/s · dernière trame tronquée"},
        // The tag's size goes past the end: the search starts at 0, and the
        // tag's header is junk before the stream.
        {"an ID3v2 size past the end", Bytes().text("ID3").u8(3).u8(0).u8(0).synchsafe(1 << 20).raw(Frames(20)),
         "x.mp3", 20, 10, 10, cbr20 + " · le flux commence à 0xA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const auto s = f.walk(c.file, c.name);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->frames, c.frames);
        EXPECT_EQ(s->streamOffset, c.offset);
        EXPECT_EQ(s->junkBeforeBytes, c.before);
        EXPECT_EQ(StreamStatusLine(s), c.line);
    }
}

// Syncs that make no stream: the walk ends and says so.
TEST(StreamWalk, NoStreamInSyncsAlone) {
    Bytes everyFourBytes;
    for (int i = 0; i < 2500; ++i) everyFourBytes.be32(kPlain);
    for (const Bytes& b : {Bytes().fill(10000, 0xFF), everyFourBytes}) {
        Fixture f;
        const auto s = f.walk(b);
        EXPECT_FALSE(s);
        EXPECT_EQ(StreamStatusLine(s), "Durée exacte : aucun flux audio trouvé");
    }
}

// A real file cut anywhere: the walk ends inside what is left, and keeping
// more of the file never gives fewer frames.
TEST(StreamWalk, ARealFileCutAnywhere) {
    const std::vector<uint8_t> whole = ReadWholeFile(std::string(SONDEUR_TEST_DATA) + "/stream/lame-vbr.mp3");
    Fixture f;
    int64_t frames = 0;
    for (size_t cut = 0; cut <= whole.size(); cut += 61) {
        SCOPED_TRACE(cut);
        const auto s = f.walk(Bytes().raw(std::vector<uint8_t>(whole.begin(), whole.begin() + cut)));
        if (!s) {
            EXPECT_EQ(frames, 0);
            continue;
        }
        EXPECT_LE(s->walkEnd, static_cast<int64_t>(cut));
        EXPECT_GE(s->frames, frames);
        EXPECT_LE(s->frames, 40);
        EXPECT_EQ(s->junkBytes, 0);
        frames = s->frames;
    }
    EXPECT_GE(frames, 39);
}

TEST(StreamWalk, ProgressEndsAtAHundred) {
    Fixture f;
    const std::string path = f.dir.write("x.mp3", Frames(20));
    Analysis a;
    a.open(path);
    std::atomic<int> progress{-1};
    ASSERT_TRUE(AnalyseStream(path, StreamOriginOf(a.form), nullptr, &progress));
    EXPECT_EQ(progress.load(), 100);
}

TEST(StreamWalk, GivesNothingWhenCancelledOrWithoutAStream) {
    Fixture f;
    const std::string path = f.dir.write("x.mp3", Frames(20));
    Analysis a;
    a.open(path);
    const StreamOrigin origin = StreamOriginOf(a.form);
    ASSERT_TRUE(AnalyseStream(path, origin));
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(AnalyseStream(path, origin, &cancel));
    // Changed since the analysis: the walk finds the stream where it now is.
    f.dir.write("x.mp3", Bytes().zeros(4).raw(Frames(20)));
    const auto moved = AnalyseStream(path, origin);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->frames, 20);
    EXPECT_EQ(moved->streamOffset, 4);
    EXPECT_EQ(moved->junkBeforeBytes, 4);
    EXPECT_FALSE(moved->shownHeaderInStream);
    EXPECT_FALSE(AnalyseStream(f.dir.path() + "/absent.mp3", origin));
    // No header found by the analysis: no stream.
    EXPECT_FALSE(f.walk(Bytes().zeros(100), "vide.mp3"));
}

TEST(StreamWalk, DenseSyncPatternsEndTheWalk) {
    Fixture f;
    // A sync every five bytes, none where a frame's length ends: no three
    // headers chain, so there is no stream.
    Bytes syncs;
    for (int i = 0; i < 20000; ++i) syncs.be32(kPlain).u8(0xFF);
    EXPECT_FALSE(f.walk(syncs, "a.mp3"));
    // Free-format syncs five bytes apart: a free-format frame is never
    // shorter than one at the lowest fixed rate (104 bytes here), so the
    // frames are the 105 bytes from one sync to the first one past that,
    // the last one running to the end.
    Bytes freeSyncs;
    for (int i = 0; i < 20000; ++i) freeSyncs.be32(0xFFFB0044).u8(i & 0x7F);
    const auto t = f.walk(freeSyncs, "b.mp3");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->frames, 100000 / 105 + 1);
    EXPECT_EQ(t->junkBytes, 0);
    EXPECT_EQ(t->walkEnd, 100000);
}

TEST(StreamStatus, FrenchLine) {
    StreamSummary s;
    s.frames = 8901;
    s.durationMs = 205432;
    s.bitrateMode = BitrateMode::Vbr;
    s.minKbps = 128;
    s.maxKbps = 320;
    s.avgKbps = 245;
    EXPECT_EQ(StreamStatusLine(s),
              "Durée exacte : 3 min 25,432 s · 8 901 trames · VBR 128–320 kbit/s (moy. 245) · flux sain");
    s.frames = 1;
    s.durationMs = 26;
    s.gaplessDurationMs = 0;
    s.bitrateMode = BitrateMode::Cbr;
    s.maxKbps = 128;
    s.junkBytes = 3;
    s.firstJunkOffset = 0x1A2B;
    s.truncatedLastFrame = true;
    s.mismatchedFrames = 1;
    EXPECT_EQ(StreamStatusLine(s),
              "Durée exacte : 0,026 s (sans délai ni remplissage de l'encodeur : 0,000 s) · 1 trame · CBR 128 kbit/s"
              " · 1 trame discordante · 3 octets parasites à 0x1A2B · dernière trame tronquée");
    s.frameCounted = false;
    s.gaplessDurationMs.reset();
    s.durationMs = 3600000 + 5000;
    EXPECT_EQ(StreamStatusLine(s), "Durée exacte : 1 h 0 min 5,000 s");
    EXPECT_EQ(StreamStatusLine(std::nullopt), "Durée exacte : aucun flux audio trouvé");
}

}  // namespace
