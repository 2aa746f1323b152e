/*
 * Checks the frame size, frame count and duration lines the analysis shows for MPEG audio, from
 * Xing and VBRI headers and from the frame header alone. Each test builds a file in bytes, has it
 * analysed in a temporary folder, and compares the lines after the sample rate, in most tests with
 * the host's errors too. The whole tail is compared, so a missing, extra or reordered line fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/Fixtures.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

using Lines = std::vector<std::string>;

struct Outcome {
    Lines tail;  // what follows the "SampleRate : " line
    std::vector<std::string> errors;
};

// Returns copies, since the form and its host end with this call. A missing sample-rate line is
// recorded as a failure and gives an empty tail, so an expected empty tail still means that the
// line was shown with nothing after it.
Outcome AnalyseFile(const std::string& path) {
    Analysis a;
    a.open(path);
    const Lines& lines = a.memo3();
    auto rate = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("SampleRate : ", 0) == 0; });
    EXPECT_NE(rate, lines.end());
    return {rate == lines.end() ? Lines{} : Lines(rate + 1, lines.end()), a.host.errors};
}

// The folder outlives the analysis and is removed on return. The name matters to callers that want
// another extension.
Outcome Analyse(const Bytes& file, const std::string& name = "t.mp3") {
    TempDir dir;
    return AnalyseFile(dir.write(name, file));
}

// Both counts are written whatever the flags say, so a test can check that a field whose flag is
// off is ignored. The 4 header bytes and 32 zeros put the mark at byte 36.
Bytes XingFile(uint32_t flags, uint32_t frames, uint32_t bytes) {
    Bytes b;
    b.raw(kMpeg1Layer3Header).zeros(32).text("Xing").be32(flags).be32(frames).be32(bytes).zeros(200);
    return b;
}

// The byte count comes before the frame count here, the reverse of the Xing layout.
Bytes VbriFile(uint32_t delay, uint32_t bytes, uint32_t frames) {
    Bytes b;
    b.raw(kMpeg1Layer3Header).zeros(32).text("VBRI").be16(1).be16(delay).be16(75).be32(bytes).be32(frames).zeros(200);
    return b;
}

// Apart from the 532-frame row, the expected durations equal frames / 38 - 1 cut toward zero, 38
// being 44100 / 1152 in whole numbers. So 4660 gives 121.63, shown as 121, and 20 gives -0.47,
// shown as 0. With no frame count the result is -1. Counts read as signed: 0xFFFFFFB6 is -74.
TEST(Xing, FrameCountByteCountAndDuration) {
    struct Case { uint32_t flags, frames, bytes; Lines tail; };
    const Case cases[] = {
        {0x03, 4660, 1000000, {"Nb frame : 4660", "Taille fichier : 1000000", "DuréeX : 121 (2M 1S)"}},
        {0x0F, 4660, 1000000, {"Nb frame : 4660", "Taille fichier : 1000000", "DuréeX : 121 (2M 1S)"}},
        {0x00, 4660, 1000000, {"DuréeX : -1 (-1S)"}},
        {0x01, 76, 0, {"Nb frame : 76", "DuréeX : 1 (1S)"}},
        {0x01, 20, 0, {"Nb frame : 20", "DuréeX : 0 (0S)"}},
        {0x02, 4660, 500000, {"Taille fichier : 500000", "DuréeX : -1 (-1S)"}},
        {0x03, 0x00010000, 1000000, {"Nb frame : 65536", "Taille fichier : 1000000", "DuréeX : 1723 (28M 43S)"}},
        {0x01, 0xFFFFFFB6, 0, {"Nb frame : -74", "DuréeX : -2 (-2S)"}},
        {0x03, 100000, 0xFFFFFF00, {"Nb frame : 100000", "Taille fichier : -256", "DuréeX : 2630 (43M 50S)"}},
        // Extended precision: in double these read 13 and 14.
        {0x03, 532, 1000000, {"Nb frame : 532", "Taille fichier : 1000000", "DuréeX : 12 (12S)"}},
        {0x03, 608, 1000000, {"Nb frame : 608", "Taille fichier : 1000000", "DuréeX : 15 (15S)"}},
        // 2^29 bytes: a 32-bit product of 8 would be 0, and 0 / 0 would fail.
        {0x03, 3800, 0x20000000, {"Nb frame : 3800", "Taille fichier : 536870912", "DuréeX : 99 (1M 39S)"}},
    };
    for (const Case& c : cases) {
        const Outcome o = Analyse(XingFile(c.flags, c.frames, c.bytes));
        EXPECT_EQ(o.tail, c.tail) << c.frames;
        EXPECT_TRUE(o.errors.empty()) << c.frames;
    }
}

// Durations follow the same rule as for Xing: 4660 frames give 121, none give -1. In the last row
// the delay exceeds the byte count, and the duration still comes out as 1.
TEST(Vbri, DelayByteCountFrameCountAndDuration) {
    struct Case { uint32_t delay, bytes, frames; Lines tail; };
    const Case cases[] = {
        {0, 1000000, 0, {"Délai VBRI : 0", "Taille fichier : 1000000", "Nb frame : 0", "DuréeV : -1 (-1S)"}},
        {576, 1000000, 4660, {"Délai VBRI : 576", "Taille fichier : 1000000", "Nb frame : 4660", "DuréeV : 121 (2M 1S)"}},
        {0xFFFF, 1000, 76, {"Délai VBRI : 65535", "Taille fichier : 1000", "Nb frame : 76", "DuréeV : 1 (1S)"}},
    };
    for (const Case& c : cases) {
        const Outcome o = Analyse(VbriFile(c.delay, c.bytes, c.frames));
        EXPECT_EQ(o.tail, c.tail) << c.frames;
        EXPECT_TRUE(o.errors.empty()) << c.frames;
    }
}

TEST(Durations, FromTheFrameHeader) {
    struct Case { Bytes header; size_t size; const char* ext; Lines tail; };
    const Case cases[] = {
        {kMpeg1Layer3Header, 4170000, "mp3",
         {"Taille frame : 417", "Nombre de frame : 10000", "Durée0 : 260 (4M 20S)", "Durée1 : 261 (4M 21S)"}},
        // MPEG-2 Layer III, 64 kbit/s, 22050 Hz: half the samples per frame.
        {{0xFF, 0xF3, 0x80, 0x64}, 2080000, "mp3",
         {"Taille frame : 208", "Nombre de frame : 10000", "Durée0 : 260 (4M 20S)", "Durée1 : 261 (4M 21S)"}},
        // MPEG-1 Layer I, 384 kbit/s, 44100 Hz: four-byte slots.
        {{0xFF, 0xFF, 0xC0, 0x64}, 416000, "mp1",
         {"Taille frame : 416", "Nombre de frame : 1000", "Durée0 : 8 (8S)", "Durée1 : 8 (8S)"}},
        // MPEG-2 Layer I, 224 kbit/s, 22050 Hz, padded.
        {{0xFF, 0xF7, 0xD2, 0x84}, 48800, "mp1",
         {"Taille frame : 488", "Nombre de frame : 100", "Durée0 : 1 (1S)", "Durée1 : 1 (1S)"}},
        // MPEG-2 Layer II keeps MPEG-1's 1152 samples per frame.
        {{0xFF, 0xF5, 0xE4, 0xC4}, 96000, "mp2",
         {"Taille frame : 960", "Nombre de frame : 100", "Durée0 : 4 (4S)", "Durée1 : 4 (4S)"}},
        // MPEG-1 Layer II, 128 kbit/s, 48000 Hz, padded.
        {{0xFF, 0xFD, 0x86, 0x04}, 38500, "mp2",
         {"Taille frame : 385", "Nombre de frame : 100", "Durée0 : 2 (2S)", "Durée1 : 2 (2S)"}},
    };
    for (const Case& c : cases) {
        Bytes file;
        // The header counts toward the size, so the file is exactly c.size bytes and divides
        // evenly into frames.
        file.raw(c.header).zeros(c.size - c.header.size());
        EXPECT_EQ(Analyse(file, std::string("t.") + c.ext).tail, c.tail) << c.tail.at(0);
    }
}

TEST(Durations, FilesOf256MiBAndMoreGetRightFigures) {
    // MPEG-2.5 Layer III, 8 kbit/s, 8000 Hz: both A x 8 and N x 576 pass 2^31.
    TempDir dir;
    const std::string path = dir.write("grand.mp3", Bytes{0xFF, 0xE3, 0x18, 0xC4});
    std::filesystem::resize_file(path, 300000000);  // sparse: zeros after the header
    // 300000000 / 72 leaves a part frame that is dropped, so the second duration is 4166666 * 576
    // / 8000 = 299999.95, one second below the first once cut.
    EXPECT_EQ(AnalyseFile(path).tail, (Lines{"Taille frame : 72", "Nombre de frame : 4166666",
                                             "Durée0 : 300000 (83H 20M 0S)", "Durée1 : 299999 (83H 19M 59S)"}));
}

// Lines shown before the failing division must remain. In free format the bit rate is 0: unpadded,
// the frame size is 0 and the frame count fails; padded, it is 1, so 304 frames are shown and the
// duration fails. 38 frames give a duration of 38 / 38 - 1 = 0, which then divides. The last two
// rows reach 0 / 0 in floating point, which has its own message.
TEST(Durations, ZeroDivisorsFailAndKeepTheLinesBefore) {
    struct Case { const char* what; Bytes file; Lines tail; const char* error; };
    auto header = [](std::initializer_list<uint8_t> h) { return Bytes(h).zeros(300); };
    const Case cases[] = {
        {"sample-rate index 3", header({0xFF, 0xFB, 0x9C, 0x64}), {}, "Division par zéro"},
        {"free format, no padding", header({0xFF, 0xFB, 0x00, 0x64}), {}, "Division par zéro"},
        {"free format, padded", header({0xFF, 0xFB, 0x02, 0x64}),
         {"Taille frame : 1", "Nombre de frame : 304"}, "Division par zéro"},
        {"38 frames", XingFile(0x01, 38, 0), {"Nb frame : 38"}, "Division par zéro"},
        {"Xing byte count 0", XingFile(0x03, 100, 0), {"Nb frame : 100", "Taille fichier : 0"},
         "Opération en virgule flottante incorrecte"},
        {"VBRI delay equal to its byte count", VbriFile(1000, 1000, 50),
         {"Délai VBRI : 1000", "Taille fichier : 1000", "Nb frame : 50"}, "Opération en virgule flottante incorrecte"},
    };
    for (const Case& c : cases) {
        const Outcome o = Analyse(c.file);
        EXPECT_EQ(o.tail, c.tail) << c.what;
        EXPECT_EQ(o.errors, std::vector<std::string>{c.error}) << c.what;
    }
}

TEST(Durations, SampleRateIndex3ShowsZeroBeforeFailing) {
    TempDir dir;
    Analysis a;
    a.open(dir.write("t.mp3", Bytes{0xFF, 0xFB, 0x9C, 0x64}.zeros(300)));
    ASSERT_FALSE(a.memo3().empty());
    // The zero rate itself is shown; the failure comes with the first figure that divides by it.
    EXPECT_EQ(a.memo3().back(), "SampleRate : 0");
    EXPECT_EQ(a.form.LastOutcome, RunOutcome::Failed);
}

// The flags announce a frame count, but only 2 of its 4 bytes exist. The read must fail with its
// own error and show no partial count.
TEST(Xing, FieldsPastTheEndFail) {
    Bytes file;
    file.zeros(200).raw(kMpeg1Layer3Header).zeros(32).text("Xing").be32(1).be16(0);
    const Outcome o = Analyse(file);
    EXPECT_TRUE(o.tail.empty());
    EXPECT_EQ(o.errors, std::vector<std::string>{"Lecture au-delà de la fin du fichier"});
}

}  // namespace
