// The stream's checks: a damage set made from encoders' files by byte
// surgery (tests/data/make-stream-checks), each fault where the making put
// it and every sound control silent; the CRC-16 of the frames and of LAME's
// tag; small fixtures for what the set cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "mp3/Crc16.h"
#include "mp3/FrameCrc.h"
#include "stream/StreamFacts.h"
#include "support/Fixtures.h"
#include "support/DamageSet.h"
#include "support/Mp3Builder.h"
#include "support/ReportJson.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

const std::string kSet = std::string(SONDEUR_TEST_DATA) + "/stream-checks/";

TEST(StreamChecks, EveryFaultOfTheDamageSetAtItsByteAndNoOther) {
    const std::vector<DamageRow> rows = ReadDamageSet("stream-checks.txt");
    ASSERT_GE(rows.size(), 26u);
    int controls = 0;
    for (const DamageRow& r : rows) {
        SCOPED_TRACE(r.file);
        // The same whether the run builds every structure (JSON) or the summary only (text, CSV).
        for (FactsLevel level : {FactsLevel::Full, FactsLevel::Summary})
            EXPECT_EQ(ProblemsOf(kSet + r.file, nullptr, r.placeless, level), r.problems);
        if (r.problems.empty()) ++controls;
    }
    EXPECT_GE(controls, 12);  // CBR, VBR, VBRI, free format, Layer II, CRC-protected, stereo switching...
}

TEST(StreamChecks, EachFaultHasTheSeverityOfWhatItHarms) {
    struct Case {
        const char* file;
        const char* code;
        Severity severity;
    } const cases[] = {
        {"free-format.mp3", "stream_free_format", Severity::Info},
        {"free-format.mp3", "analysis_failed", Severity::Info},
        {"crc-side-info-bit.mp3", "mpeg_frame_crc", Severity::Error},
        {"tag-cut-first-frame.mp3", "stream_truncated_last_frame", Severity::Warning},
        {"vbr-no-xing.mp3", "vbr_header_missing", Severity::Warning},
        {"music-crc-byte.mp3", "lame_music_crc", Severity::Warning},
        {"layer2-named.mp3", "layer_extension_mismatch", Severity::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.code);
        std::vector<Problem> all;
        ProblemsOf(kSet + c.file, &all);
        const auto it = std::find_if(all.begin(), all.end(), [&](const Problem& p) { return p.code == c.code; });
        ASSERT_NE(it, all.end());
        EXPECT_EQ(it->severity, c.severity);
    }
}

// A stream of another layer under an .mp3 name plays: without the walk too,
// its layer is told where its first frame stands, not a header that is not
// there (an error) or a sync by chance inside its frames.
TEST(StreamChecks, AnotherLayerIsToldWithoutTheWalk) {
    struct Case {
        std::string file;
        std::vector<std::pair<std::string, int64_t>> problems;  // as the walk also gives them
    } const cases[] = {
        {kSet + "layer2-named.mp3", {{"layer_extension_mismatch", 0}}},
        // twolame's Layer II holds FF EA at 0x2D07, which the search for a Layer III header takes.
        {std::string(SONDEUR_TEST_DATA) + "/twolame-128-44100-stereo.mp2",
         {{"layer_extension_mismatch", 0}, {"stream_shown_header_apart", 0x2D07}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const AnalysedBytes f(Bytes().raw(ReadWholeFile(c.file)), "named.mp3");
        for (bool walked : {false, true}) {
            const nlohmann::json j = JsonReportOf(f, walked);
            std::vector<std::pair<std::string, int64_t>> got;
            for (const auto& p : j["problems"]) got.emplace_back(p["code"], p["offset"]);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, c.problems) << (walked ? "--stream" : "without the walk");
            EXPECT_EQ(j["summary"]["health"], "warning");
        }
    }
}

// The published check values of the two CRC-16 (over "123456789"):
// CRC-16/ARC for LAME's, CRC-16/CMS for the frames'.
TEST(StreamChecks, TheTwoCrc16GiveTheirCatalogueCheckValues) {
    const std::string nine = "123456789";
    const auto* p = reinterpret_cast<const uint8_t*>(nine.data());
    EXPECT_EQ(Crc16Lame(p, 9), 0xBB3D);
    EXPECT_EQ(Crc16Bits(p, 72, 0xFFFF), 0xAEE7);
    // In pieces, as the music is read: the same CRC whatever the cut.
    for (size_t cut = 0; cut <= 9; ++cut) EXPECT_EQ(Crc16Lame(p + cut, 9 - cut, Crc16Lame(p, cut)), 0xBB3D);
    // Bit by bit, as a frame's protected part ends inside a byte.
    for (size_t bits = 0; bits <= 72; bits += 3)
        EXPECT_EQ(Crc16Bits(p + bits / 8, 72 - bits / 8 * 8, Crc16Bits(p, bits / 8 * 8, 0xFFFF)), 0xAEE7);
}

// Long runs take sixteen bytes a step where the processor multiplies without
// carries: the same CRC as the tables, at every length and starting value,
// and 0xBB3D for "123456789" repeated, cut anywhere.
TEST(StreamChecks, TheFastMusicCrcIsTheTablesCrc) {
    std::vector<uint8_t> bytes(5000);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
    for (size_t n : {0, 1, 63, 64, 127, 128, 129, 143, 144, 191, 192, 255, 256, 1000, 4096, 4999, 5000})
        for (uint16_t seed : {0, 1, 0xBB3D, 0xFFFF}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(Crc16Lame(bytes.data(), n, seed), Crc16LameBytewise(bytes.data(), n, seed));
        }
    for (size_t start = 0; start < 40; ++start)
        EXPECT_EQ(Crc16Lame(bytes.data() + start, 3000, 7), Crc16LameBytewise(bytes.data() + start, 3000, 7));
    std::string nines;
    for (int i = 0; i < 100; ++i) nines += "123456789";
    const auto* p = reinterpret_cast<const uint8_t*>(nines.data());
    const uint16_t whole = Crc16LameBytewise(p, nines.size());
    for (size_t cut : {0, 5, 200, 450, 899, 900})
        EXPECT_EQ(Crc16Lame(p + cut, nines.size() - cut, Crc16Lame(p, cut)), whole);
}

// Each way of the music CRC that the processor has gives the tables' CRC at
// every length (each fold's loops, its tails and the shorter ways it hands
// them to), every starting value and alignment. A way the processor lacks is
// said so, not taken for passed.
TEST(StreamChecks, EveryWayOfTheMusicCrcIsTheTablesCrc) {
    std::vector<uint8_t> bytes(9000);
    uint32_t x = 4242;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
    const Crc16Way ways[] = {Crc16Way::Tables, Crc16Way::Carryless, Crc16Way::WideCarryless};
    int taken = 0;
    for (Crc16Way way : ways) {
        SCOPED_TRACE(static_cast<int>(way));
        if (!Crc16WayAvailable(way)) {
            std::printf("this processor lacks the music CRC's way %d: left untested here\n", static_cast<int>(way));
            continue;
        }
        ++taken;
        for (size_t n = 0; n <= 1100; ++n)
            for (uint16_t seed : {0, 0xBB3D, 0xFFFF})
                ASSERT_EQ(Crc16LameBy(way, bytes.data(), n, seed), Crc16LameBytewise(bytes.data(), n, seed)) << n;
        for (size_t start = 0; start < 64; ++start)
            for (size_t n : {4096, 8191, 8192 + 37})
                ASSERT_EQ(Crc16LameBy(way, bytes.data() + start, n, 7), Crc16LameBytewise(bytes.data() + start, n, 7))
                    << start << " " << n;
    }
    EXPECT_GE(taken, 1);
    // The way taken by itself is one of them.
    EXPECT_EQ(Crc16Lame(bytes.data(), bytes.size(), 3), Crc16LameBytewise(bytes.data(), bytes.size(), 3));
}

// The folds' constants are x^k modulo the polynomial: the CRC (from 0, as
// the tables take it) of a message whose polynomial is x^(k - 16), a single
// bit, is that remainder in the same reflected order.
TEST(StreamChecks, TheFoldsConstantsArePowersOfXModuloThePolynomial) {
    for (int k : kCrc16FoldPowers) {
        SCOPED_TRACE(k);
        const int j = k - 16;
        std::vector<uint8_t> message(static_cast<size_t>(j / 8 + 1), 0);
        message[0] = static_cast<uint8_t>(1u << (7 - j % 8));  // the first byte's lowest bit is the highest degree
        const uint64_t constant = Crc16LameFoldConstant(k);
        EXPECT_EQ(constant & 0xFFFFFFFFFFFFull, 0u);
        EXPECT_EQ(constant >> 48, Crc16LameBytewise(message.data(), message.size()));
    }
    // Below 16, the power is its own remainder: one bit, reflected; x^16 is x^15 + x^2 + 1.
    for (int k : {0, 5, 15}) EXPECT_EQ(Crc16LameFoldConstant(k), uint64_t{1} << (63 - k));
    EXPECT_EQ(Crc16LameFoldConstant(16), uint64_t{1} << 48 | uint64_t{1} << 61 | uint64_t{1} << 63);
}

// LAME's music CRC is taken as the walk goes: over exactly the frames'
// bytes after LAME's, whatever junk lies between them (junk of no sync, junk
// that starts like a frame of the stream and is found to be none once a
// frame begins inside it), in files long enough for frames to straddle the
// reader's fills. The CRC expected is the frames' own, bit by bit.
TEST(StreamChecks, TheMusicCrcCoversTheFramesAndLeavesTheJunkOut) {
    struct Case {
        const char* name;
        size_t frames;
        size_t junkEvery;  // junk after every so many frames past the first four (the stream's start); 0: none
        Bytes junk;
        bool flipAByte;  // of a frame after the first junk
        // Too many junk ranges, or frames past the music's end that LAME's
        // tag gives (fewer bytes by `told`), leave the CRC unchecked.
        bool checked;
        uint32_t told = 0;
    } const cases[] = {
        {"no junk", 30, 0, {}, false, true},
        {"junk of no sync", 30, 7, Bytes().fill(90, 0x11), false, true},
        {"junk that starts like a frame", 30, 11, Bytes().be32(0xFFFB9064).zeros(200), false, true},
        {"many fills, junk of no sync", 1500, 97, Bytes().fill(333, 0x22), false, true},
        {"many fills, junk like a frame", 1500, 131, Bytes().be32(0xFFFB9064).zeros(150), false, true},
        {"a byte of the music changed", 1500, 200, Bytes().fill(10, 0x33), true, true},
        {"junk in too many places", 1100, 1, Bytes().fill(5, 0x44), false, false},
        {"more frames than the tag's music", 1500, 97, Bytes().fill(333, 0x22), false, false, 417 * 700},
        {"a frame more than the tag's music", 30, 7, Bytes().fill(90, 0x11), false, false, 417},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto junkAfter = [&](size_t i) { return c.junkEvery && i >= 4 && i + 1 < c.frames && (i + 1) % c.junkEvery == 0; };
        Bytes frames, music;  // the music as found, and as LAME's tag says it is
        uint32_t x = 77;
        size_t junkPieces = 0;
        for (size_t i = 0; i < c.frames; ++i) {
            Bytes frame = MpegFrame(0xFFFB9064, 417);
            for (size_t k = 4; k < frame.size(); ++k) frame[k] = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 25);
            music.raw(frame);
            if (c.flipAByte && junkPieces == 1 && i % c.junkEvery == 3) frame[100] ^= 0x40;
            frames.raw(frame);
            if (junkAfter(i)) {
                frames.raw(c.junk);
                ++junkPieces;
            }
        }
        const auto length = static_cast<uint32_t>(417 + music.size() - c.told);
        const uint16_t announced = LameCrcBitByBit(music.data().data(), music.size());
        const AnalysedBytes f(Bytes().raw(LameInfoFrame(length, announced)).raw(frames));
        const std::optional<StreamSummary> s = AnalyseStream(f.path, StreamOriginOf(f.a.form));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->frames, static_cast<int64_t>(c.frames));
        EXPECT_EQ(s->junkBytes, static_cast<int64_t>(junkPieces * c.junk.size()));
        ASSERT_EQ(s->musicCrc.has_value(), c.checked);
        if (!c.checked) continue;
        EXPECT_EQ(s->musicCrc->announced, announced);
        if (!c.flipAByte) {
            EXPECT_EQ(s->musicCrc->computed, announced);
            continue;
        }
        // The frames as they are in the file, the junk taken out.
        Bytes found;
        const std::vector<uint8_t>& all = frames.data();
        for (size_t at = 0, i = 0; i < c.frames; ++i) {
            found.raw(std::vector<uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(at),
                                           all.begin() + static_cast<std::ptrdiff_t>(at + 417)));
            at += 417 + (junkAfter(i) ? c.junk.size() : 0);
        }
        ASSERT_NE(found.data(), music.data());
        EXPECT_EQ(s->musicCrc->computed, LameCrcBitByBit(found.data().data(), found.size()));
        EXPECT_NE(s->musicCrc->computed, announced);
    }
}

// A file that shrinks while it is walked: the walk fails as a read does,
// rather than give a summary (and a music CRC) of bytes that are gone,
// whether the bytes still to fold were in the reader's buffer or not.
TEST(StreamChecks, AFileThatShrinksWhileWalkedGivesNoSummary) {
    Bytes music;
    uint32_t x = 5;
    for (int i = 0; i < 1500; ++i) {
        Bytes frame = MpegFrame(0xFFFB9064, 417);
        for (size_t k = 4; k < frame.size(); ++k) frame[k] = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 25);
        music.raw(frame);
    }
    const Bytes file = Bytes()
                           .raw(LameInfoFrame(static_cast<uint32_t>(417 + music.size()),
                                              LameCrcBitByBit(music.data().data(), music.size())))
                           .raw(music);
    struct Shrink : FrameSink {
        std::string path;
        int64_t at = 0, to = 0;
        bool done = false;
        void Frame(int64_t offset, int64_t) override {
            if (!done && offset >= at) std::filesystem::resize_file(path, static_cast<uintmax_t>(to));
            done = done || offset >= at;
        }
    };
    struct Case {
        int64_t at, to;  // when the walk counts the frame at `at`, the file is cut to `to` bytes
    } const cases[] = {{200000, 300000}, {200000, 190000}, {5000, 0}, {400000, 500000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        SCOPED_TRACE(c.to);
        const AnalysedBytes f(file);
        const StreamOrigin origin = StreamOriginOf(f.a.form);
        ASSERT_TRUE(AnalyseStream(f.path, origin));  // whole, it walks
        TInputFile in;
        in.Open(f.path);
        in.Advise(TInputFile::Access::Sequential);
        Shrink sink;
        sink.path = f.path;
        sink.at = c.at;
        sink.to = c.to;
        EXPECT_THROW(WalkStream(in, origin, WalkControl{nullptr, nullptr, &sink}), IoError);
        EXPECT_TRUE(sink.done);
    }
}

// A protected frame too short for what its CRC covers cannot be checked,
// nor can a Layer II frame whose allocation runs past the bytes.
TEST(StreamChecks, AFrameTooShortForItsProtectedPartIsNotChecked) {
    const std::optional<FrameHeaderFields> h3 = DecodeFrameHeader(0xFFFA9064u);  // MPEG-1 Layer III, protected
    const std::optional<FrameHeaderFields> h2 = DecodeFrameHeader(0xFFFCA404u);  // MPEG-1 Layer II, protected
    ASSERT_TRUE(h3 && h2);
    const std::vector<uint8_t> frame = MpegFrame(0xFFFA9064u, 64).data();
    EXPECT_FALSE(ComputeFrameCrc(frame.data(), 6 + 31, *h3));
    EXPECT_TRUE(ComputeFrameCrc(frame.data(), 6 + 32, *h3));
    // Every band allocated: the selection bits follow the allocation.
    const std::vector<uint8_t> ones = Bytes(MpegFrame(0xFFFCA404u, 6)).fill(58, 0xFF).data();
    EXPECT_FALSE(ComputeFrameCrc(ones.data(), 6 + 16, *h2));
    EXPECT_TRUE(ComputeFrameCrc(ones.data(), ones.size(), *h2));
}

// Bytes of no audio, named .mp3, hold a header by chance now and then: no
// frame follows it, nor does the walk find a stream, and the summary tells
// of none either way.
TEST(StreamChecks, ALoneHeaderInOtherBytesMakesNoStreamInTheSummary) {
    Bytes noise;
    uint32_t x = 2027;
    for (int i = 0; i < 4000; ++i) noise.u8(static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24));
    const Bytes file = Bytes().raw(noise).raw(MpegFrame(0xFFFB9064u, 60)).raw(noise);
    const AnalysedBytes f(file);
    ASSERT_TRUE(f.a.form.ShownHeaderPosition);  // the pane shows a header
    EXPECT_EQ(f.a.form.Facts.summary.format, "");
    EXPECT_FALSE(f.a.form.Facts.summary.durationS);
    EXPECT_TRUE(f.a.form.Facts.HasProblem("stream_shown_header_apart"));
    FileFacts facts = f.a.form.Facts;
    AddStreamFacts(facts, AnalyseStream(f.path, StreamOriginOf(f.a.form)));
    EXPECT_TRUE(facts.HasProblem("no_stream"));
    EXPECT_EQ(facts.summary.format, "");
    EXPECT_FALSE(facts.summary.durationS);
    EXPECT_FALSE(facts.summary.sampleRateHz);
}

}  // namespace
