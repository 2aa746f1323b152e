// Files made by real encoders (tests/data/make-mpeg).
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "report/Report.h"
#include "stream/StreamFacts.h"
#include "support/Fixtures.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

using Lines = std::vector<std::string>;

// Analyses the file in an Analysis that lives only for this call, so the lines are returned by
// value and the errors are copied out before it goes. A given errors vector is overwritten, not
// appended to.
Lines Memo3Of(const std::string& path, std::vector<std::string>* errors = nullptr) {
    Analysis a;
    a.open(path);
    if (errors) *errors = a.host.errors;
    return a.memo3();
}

std::string Data(const char* name) { return std::string(SONDEUR_TEST_DATA) + "/" + name; }

// Compares whole lines, not parts of them: an expected line must match to the last character.
bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each byte is widened to uint32_t before its shift, so a high first byte can't run into the sign
// bit of an int. at() throws if the file ends before the fourth byte. For example, 00 00 00 29
// gives 41.
uint32_t BigEndianAt(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b.at(at)} << 24 | uint32_t{b.at(at + 1)} << 16 | uint32_t{b.at(at + 2)} << 8 | b.at(at + 3);
}

TEST(EncoderFiles, LayerModeRateAndVbrHeader) {
    // xingAt is an offset from the start of the file, and 0 stands for "no Xing header expected".
    // Offset 0 is free for that, since the frame header itself lies there.
    struct Case { const char* name; const char* layer; const char* mode; const char* rate; size_t xingAt; };
    // lame puts the Xing header after the side information: 13 bytes in for
    // MPEG-2 mono, 21 for MPEG-1 mono and MPEG-2 stereo, 36 for MPEG-1 stereo.
    const Case cases[] = {
        {"lame-cbr128-44100-stereo.mp3", "Layer index : 0 \"MPEGv1 Layer 3\"", "Mode : JointStéréo", "SampleRate : 44100", 0},
        {"lame-vbr-44100-stereo.mp3", "Layer index : 0 \"MPEGv1 Layer 3\"", "Mode : JointStéréo", "SampleRate : 44100", 36},
        {"lame-vbr-44100-mono.mp3", "Layer index : 0 \"MPEGv1 Layer 3\"", "Mode : SingleChanel", "SampleRate : 44100", 21},
        {"lame-vbr-22050-stereo.mp3", "Layer index : 3 \"MPEGv2,2.5 Layer 3\"", "Mode : JointStéréo", "SampleRate : 22050", 21},
        {"lame-vbr-24000-mono.mp3", "Layer index : 3 \"MPEGv2,2.5 Layer 3\"", "Mode : SingleChanel", "SampleRate : 24000", 13},
        {"lame-cbr32-16000-mono.mp3", "Layer index : 3 \"MPEGv2,2.5 Layer 3\"", "Mode : SingleChanel", "SampleRate : 16000", 0},
        {"lame-vbr-11025-mono.mp3", "Layer index : 3 \"MPEGv2,2.5 Layer 3\"", "Mode : SingleChanel", "SampleRate : 11025", 13},
        {"lame-cbr16-8000-mono.mp3", "Layer index : 3 \"MPEGv2,2.5 Layer 3\"", "Mode : SingleChanel", "SampleRate : 8000", 0},
        {"twolame-128-44100-stereo.mp2", "Layer index : 1 \"MPEGv1 Layer 2\"", "Mode : Stéréo", "SampleRate : 44100", 0},
        {"ffmpeg-mp2-24000-mono.mp2", "Layer index : 4 \"MPEGv2,2.5 Layer 2\"", "Mode : SingleChanel", "SampleRate : 24000", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        const Lines lines = Memo3Of(Data(c.name), &errors);
        EXPECT_TRUE(errors.empty()) << c.name;
        // The first frame starts the file, which lets xingAt, counted from the frame, serve as a
        // file offset below.
        EXPECT_TRUE(Has(lines, "Position entête : 000000(0,d)")) << c.name;
        EXPECT_TRUE(Has(lines, c.layer)) << c.name;
        EXPECT_TRUE(Has(lines, c.mode)) << c.name;
        EXPECT_TRUE(Has(lines, c.rate)) << c.name;
        // The count of 14 doesn't tell the two layouts apart, as the Xing listing in
        // LameVbrMpeg25Mono has 14 lines too. The missing "Type: Xing" line does.
        if (!c.xingAt) {
            EXPECT_FALSE(Has(lines, "Type: Xing")) << c.name;
            EXPECT_EQ(lines.size(), 14u) << c.name;  // Taille frame, Nombre de frame, Durée0, Durée1
            continue;
        }
        // The frame count that the encoder wrote, read from the file's bytes.
        const std::vector<uint8_t> bytes = ReadWholeFile(Data(c.name));
        // Guards the reads that follow: elsewhere in the file, the words at +4 and +8 would mean
        // nothing. A failure ends the whole test, not just this case.
        ASSERT_EQ(std::string(bytes.begin() + c.xingAt, bytes.begin() + c.xingAt + 4), "Xing") << c.name;
        // Bit 0 of the flags says that a frame count is stored, and then it comes first, at +8.
        // Without it that place would hold another field.
        ASSERT_TRUE(BigEndianAt(bytes, c.xingAt + 4) & 1) << c.name;
        EXPECT_TRUE(Has(lines, "Type: Xing")) << c.name;
        // For lame-vbr-11025-mono.mp3 the count is at 13 + 8 = 21 and reads 0x29, so "Nb frame :
        // 41" is expected.
        EXPECT_TRUE(Has(lines, "Nb frame : " + std::to_string(BigEndianAt(bytes, c.xingAt + 8)))) << c.name;
    }
}

TEST(EncoderFiles, LameCbrWithItsInfoHeader) {
    // "Info" is not a VBR header: the figures come from the frame header.
    // 17135 / 417 = 41 frames; 17135 x 8 / 1000 / 128 = 1 s; 41 x 1152 / 44100 = 1 s.
    const Lines lines = Memo3Of(Data("lame-cbr128-44100-stereo.mp3"));
    // Must stop the test on failure, since fixed indexes into the lines follow.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Taille fichier : 17135");
    // FB is MPEG-1 Layer 3; the 9 of 90 is 128 kbit/s and its low half 44100 Hz without padding;
    // 64 starts with bits 01, joint stereo.
    EXPECT_EQ(lines[2], "Entête :--FF::FB::90::64--");
    // The frame size is cut, not rounded: 144000 x 128 / 44100 = 417.9 gives 417.
    EXPECT_EQ(Lines(lines.begin() + 6, lines.end()), (Lines{
        "Layer index : 0 \"MPEGv1 Layer 3\"", "Mode : JointStéréo", "BiteRate : 128", "SampleRate : 44100",
        "Taille frame : 417", "Nombre de frame : 41", "Durée0 : 1 (1S)", "Durée1 : 1 (1S)"}));
}

// Compares the whole listing, so an added, missing or moved line fails. The bit lines follow from
// the header: E3 is 111 00 01 1, 40 is 0100 00 0 0 and C4 is 11 00 0 1 00. The duration is in
// whole numbers: 41 / 38 = 1, less 1 is 0.
TEST(EncoderFiles, LameVbrMpeg25Mono) {
    // Xing flags 0F, 41 frames (0x29), 4786 bytes (0x12B2): 41 / 38 - 1 s.
    EXPECT_EQ(Memo3Of(Data("lame-vbr-11025-mono.mp3")), (Lines{
        "Taille fichier : 4786",
        "Position entête : 000000(0,d)",
        "Entête :--FF::E3::40::C4--",
        "tb : 00 - tc : 01 - td : 1",
        "te : 0100 - tf : 00 - tg : 0 - th : 0",
        "ti : 11 - tj : 00 - tk : 0 - tl: 1 - tm : 00",
        "Layer index : 3 \"MPEGv2,2.5 Layer 3\"",
        "Type: Xing",
        "Mode : SingleChanel",
        "BiteRate : 32",
        "SampleRate : 11025",
        "Nb frame : 41",
        "Taille fichier : 4786",
        "DuréeX : 0 (0S)",
    }));
}

TEST(EncoderFiles, TwolameLayer2) {
    // 144000 x 128 / 44100 = 417; 16263 / 417 = 39 frames.
    const Lines lines = Memo3Of(Data("twolame-128-44100-stereo.mp2"));
    ASSERT_EQ(lines.size(), 14u);
    // The 8 of 80 means 128 kbit/s here, where the Layer 3 file above needs a 9: each layer has
    // its own bit rate table.
    EXPECT_EQ(lines[2], "Entête :--FF::FD::80::04--");
    EXPECT_EQ(Lines(lines.begin() + 8, lines.end()), (Lines{"BiteRate : 128", "SampleRate : 44100",
                                                            "Taille frame : 417", "Nombre de frame : 39",
                                                            "Durée0 : 1 (1S)", "Durée1 : 1 (1S)"}));
}

TEST(Sample, FillsTheId3v1ApeAndAudioSections) {
    Analysis a;
    a.open(std::string(SONDEUR_SAMPLES) + "/sample.mp3");
    EXPECT_TRUE(a.host.errors.empty());
    const Lines& m1 = a.memo1();
    // The first such line parts the sections, and the APE lines are found by their distance from
    // it.
    const auto ape = std::find(m1.begin(), m1.end(), "____________________");
    // Without the separator, ape + 3 would point past the end.
    ASSERT_NE(ape, m1.end());
    // This title has its accents and the APE one below has none, so neither check can pass on the
    // other's text.
    EXPECT_EQ(m1.front(), "Titre: Chanson d'été");
    EXPECT_EQ(Lines(ape + 3, ape + 5), (Lines{"Longueur Tag : 0074(116,d)", "nombre de Tag : 4"}));
    EXPECT_EQ(Lines(ape + 6, m1.end()), (Lines{"Artist -- Sondeur", "Title -- Chanson d'ete", "Year -- 2026",
                                               "Genre -- Rock", "fin des Tag APE"}));
    EXPECT_TRUE(Has(a.memo3(), "Type: Xing"));
    // rfind from position 0 can only match at the start, so this tests the prefix and leaves the
    // duration open.
    EXPECT_EQ(a.memo3().back().rfind("DuréeX : ", 0), 0u);
}

}  // namespace

namespace {

// Files the encoders made as they should be: nothing a player or a tagger
// would stumble on, with the stream walked (ffmpeg's LAME tag checks its CRC
// over 190 bytes, LAME's own over the bytes before the field).
TEST(EncoderFiles, SoundFilesHaveNoWarning) {
    for (const char* name : {"lame-cbr128-44100-stereo.mp3", "lame-vbr-44100-stereo.mp3", "lame-vbr-44100-mono.mp3",
                             "lame-vbr-22050-stereo.mp3", "lame-vbr-24000-mono.mp3", "lame-cbr32-16000-mono.mp3",
                             "lame-vbr-11025-mono.mp3", "lame-cbr16-8000-mono.mp3", "ffmpeg-lame-32-44100-mono.mp3"}) {
        SCOPED_TRACE(name);
        Analysis a;
        const std::string path = Data(name);
        a.open(path);
        // Has to come after open, which fills the form, and before the report is built from it, so
        // that the stream's facts count towards the health.
        AddStreamFacts(a.form.Facts, AnalyseStream(path, StreamOriginOf(a.form)));
        Report r{path, a.form, a.host, false, std::nullopt};
        std::string out;
        AppendJson(out, r);
        // parse throws on malformed JSON, so the test also fails if the report isn't valid.
        const nlohmann::json j = nlohmann::json::parse(out);
        // "info" passes as well as "ok". The problems are written out only when the check fails.
        EXPECT_TRUE(j["summary"]["health"] == "ok" || j["summary"]["health"] == "info") << j["problems"].dump();
    }
}

}  // namespace
