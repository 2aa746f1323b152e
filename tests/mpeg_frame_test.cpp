/*
 * Builds small MPEG files in memory, byte by byte, and checks the lines and errors that the
 * analysis reports for them. Most tests go through Analyse, which runs the whole analysis on a
 * named file, the name's extension deciding which layer the search accepts. The tests that need a
 * search start of their own set the form's fields by hand and call AnalyseFrameHeader directly.
 * The expected lines follow the order of the work: search, bit fields, version and layer, VBR
 * probe, then rates and durations. The last test calls the header decoder alone, which is stricter
 * than the search.
 */
#include <gtest/gtest.h>

#include "mp3/FrameHeader.h"
#include "support/Fixtures.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

using Lines = std::vector<std::string>;

// Holds copies, so the results outlive the analysis that made them.
struct Outcome {
    Lines memo3;
    std::vector<std::string> errors;
};

Outcome Analyse(const Bytes& file, const std::string& name = "t.mp3") {
    const AnalysedBytes r(file, name);
    // Checked on each call, so the input must be closed again after a failed analysis as well as
    // after a good one.
    EXPECT_FALSE(r.a.form.InputFile.IsOpen());
    return {r.memo3(), r.a.host.errors};
}

// A header with room behind it for the VBR header probe, and a file long
// enough for the ID3v1 reader.
Bytes FrameAt(size_t position, const Bytes& header = kMpeg1Layer3Header) {
    // The zeros on both sides cannot pass for a header, since a sync starts with FF; the header is
    // therefore found at exactly `position`.
    Bytes b;
    b.zeros(position).raw(header).zeros(200);
    return b;
}

// The frame size is 144000 x 128 / 44100 = 417, and 4170000 / 417 gives 10000 frames. The first
// duration comes from size and bitrate, 4170000 x 8 / 1000 / 128 = 260 s; the second from the
// frames, 10000 x 1152 / 44100 = 261 s. Divisions truncate, which is why the two differ.
TEST(FrameHeader, WorkedExample) {
    Bytes file;
    // Only the first header is real. The zeros make up the size, as the frame count is worked out
    // by division and not by walking the frames.
    file.raw(kMpeg1Layer3Header).zeros(4170000 - 4);
    EXPECT_EQ(Analyse(file).memo3, (Lines{
        "Taille fichier : 4170000",
        "Position entête : 000000(0,d)",
        "Entête :--FF::FB::90::64--",
        "tb : 11 - tc : 01 - td : 1",
        "te : 1001 - tf : 00 - tg : 0 - th : 0",
        "ti : 01 - tj : 10 - tk : 0 - tl: 1 - tm : 00",
        "Layer index : 0 \"MPEGv1 Layer 3\"",
        "Mode : JointStéréo",
        "BiteRate : 128",
        "SampleRate : 44100",
        "Taille frame : 417",
        "Nombre de frame : 10000",
        "Durée0 : 260 (4M 20S)",
        "Durée1 : 261 (4M 21S)",
    }));
}

TEST(FrameHeader, EveryFieldInItsPlace) {
    // F2 B5 9B: version 10, layer 01, no CRC; bitrate 1011, rate 01, private;
    // dual channel, extension 01, copyright, copy, emphasis 11.
    const Lines lines = Analyse(FrameAt(300, Bytes{0xFF, 0xF2, 0xB5, 0x9B})).memo3;
    ASSERT_GE(lines.size(), 10u);
    // Neighbouring fields hold different bits where they can, so a wrong shift or mask shows. B5
    // is 1011 01 0 1 and 9B is 10 01 1 0 11; 300 is 12C in hexadecimal.
    EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 10), (Lines{
        "Position entête : 00012C(300,d)",
        "Entête :--FF::F2::B5::9B--",
        "tb : 10 - tc : 01 - td : 0",
        "te : 1011 - tf : 01 - tg : 0 - th : 1",
        "ti : 10 - tj : 01 - tk : 1 - tl: 0 - tm : 11",
        "Layer index : 3 \"MPEGv2,2.5 Layer 3\"",
        "Mode : DualChanel",
        "BiteRate : 112",
        "SampleRate : 24000",
    }));
}

TEST(FrameHeader, LayersVersionsAndTables) {
    struct Case { Bytes header; const char* ext; const char* layer; const char* mode; const char* rates[2]; };
    // One byte reads differently by version and layer: 90 is bitrate index 9, which gives 80 for
    // MPEG-2 Layer III but 160 for MPEG-1 Layer II. The extension must agree with the layer, or
    // the search would pass the header over. The last case shows that bitrate index 0 is accepted
    // and reported as 0.
    const Case cases[] = {
        {{0xFF, 0xF3, 0x90, 0x64}, "mp3", "Layer index : 3 \"MPEGv2,2.5 Layer 3\"", "Mode : JointStéréo",
         {"BiteRate : 80", "SampleRate : 22050"}},
        {{0xFF, 0xFB, 0x14, 0x00}, "mp3", "Layer index : 0 \"MPEGv1 Layer 3\"", "Mode : Stéréo",
         {"BiteRate : 32", "SampleRate : 48000"}},
        {{0xFF, 0xFD, 0x90, 0x64}, "mp2", "Layer index : 1 \"MPEGv1 Layer 2\"", "Mode : JointStéréo",
         {"BiteRate : 160", "SampleRate : 44100"}},
        {{0xFF, 0xFF, 0xE8, 0xC4}, "mp1", "Layer index : 2 \"MPEGv1 Layer 1\"", "Mode : SingleChanel",
         {"BiteRate : 448", "SampleRate : 32000"}},
        {{0xFF, 0xF5, 0xE4, 0xC4}, "mp2", "Layer index : 4 \"MPEGv2,2.5 Layer 2\"", "Mode : SingleChanel",
         {"BiteRate : 160", "SampleRate : 24000"}},
        {{0xFF, 0xF7, 0xD8, 0x84}, "mp1", "Layer index : 5 \"MPEGv2,2.5 Layer 1\"", "Mode : DualChanel",
         {"BiteRate : 224", "SampleRate : 16000"}},
        {{0xFF, 0xE3, 0x18, 0xC4}, "mp3", "Layer index : 3 \"MPEGv2,2.5 Layer 3\"", "Mode : SingleChanel",
         {"BiteRate : 8", "SampleRate : 8000"}},
        {{0xFF, 0xE5, 0x04, 0x40}, "mp2", "Layer index : 4 \"MPEGv2,2.5 Layer 2\"", "Mode : JointStéréo",
         {"BiteRate : 0", "SampleRate : 12000"}},
    };
    for (const Case& c : cases) {
        const Lines lines = Analyse(FrameAt(0, c.header), std::string("t.") + c.ext).memo3;
        ASSERT_GE(lines.size(), 10u) << lines.at(2);
        EXPECT_EQ(lines[6], c.layer);
        EXPECT_EQ(lines[7], c.mode);
        EXPECT_EQ(lines[8], c.rates[0]) << c.layer;
        EXPECT_EQ(lines[9], c.rates[1]) << c.layer;
    }
}

TEST(FrameHeader, SearchFindsTheFirstWindowThatPassesAllFiveTests) {
    struct Case { const char* what; Bytes file; const char* ext; const char* position; };
    Bytes layer3Only;
    // 4 + 413 = 417, the true frame size, so these are five well-placed frames and only their
    // layer can make the .mp2 search refuse them.
    for (int i = 0; i < 5; ++i) layer3Only.raw(kMpeg1Layer3Header).zeros(413);
    // A null position means that no header may be found. Sample-rate index 2 is refused only
    // together with padding: LayersVersionsAndTables has E8, index 2 without padding, which
    // passes. In the case with FF bytes before the header, the windows at 1, 2 and 3 each fail, so
    // the search has to advance one byte at a time to land on 4.
    const Case cases[] = {
        {"Layer III frames opened as .mp2", layer3Only, "mp2", nullptr},
        {"the header's last byte is the file's", Bytes().zeros(200).raw(kMpeg1Layer3Header), "mp3", nullptr},
        {"sample-rate index 0 with padding", FrameAt(10, Bytes{0xFF, 0xFB, 0x92, 0x64}), "mp3", "00000A(10,d)"},
        {"index 2 with padding is passed over",
         Bytes().raw({0xFF, 0xFB, 0x9A, 0x64}).zeros(20).raw(FrameAt(0)), "mp3", "000018(24,d)"},
        {"index 3 with padding is passed over",
         Bytes().raw({0xFF, 0xFB, 0x9E, 0x64}).raw(FrameAt(0)), "mp3", "000004(4,d)"},
        {"bitrate index 15", Bytes().raw({0xFF, 0xFB, 0xF0, 0x64}).raw(FrameAt(3)), "mp3", "000007(7,d)"},
        {"two sync bits only", Bytes().raw({0xFF, 0xDB, 0x90, 0x64}).raw(FrameAt(0)), "mp3", "000004(4,d)"},
        {"version 1 is not tested by the search", FrameAt(5, Bytes{0xFF, 0xEB, 0x90, 0x64}), "mp3", "000005(5,d)"},
        {"FF bytes just before the header", Bytes().raw({0x00, 0xFF, 0xFF, 0xFF}).raw(FrameAt(0)), "mp3", "000004(4,d)"},
        {"a lone FF far before", Bytes().u8(0xFF).zeros(5000).raw(FrameAt(0)), "mp3", "001389(5001,d)"},
        // The reader's buffer holds 64 KiB: headers across and at its edges.
        {"across the buffer's edge", FrameAt(65534), "mp3", "00FFFE(65534,d)"},
        {"from the buffer's last byte", FrameAt(65535), "mp3", "00FFFF(65535,d)"},
        {"at the next buffer's start", FrameAt(65536), "mp3", "010000(65536,d)"},
        {"far into the file", FrameAt(300000), "mp3", "0493E0(300000,d)"},
    };
    for (const Case& c : cases) {
        const Lines lines = Analyse(c.file, std::string("t.") + c.ext).memo3;
        if (!c.position) {
            // When the search fails, this line is the whole report; the file size is not given
            // either.
            EXPECT_EQ(lines, Lines{"problème fichier sans entête"}) << c.what;
            continue;
        }
        ASSERT_GE(lines.size(), 3u) << c.what;
        EXPECT_EQ(lines[1], std::string("Position entête : ") + c.position) << c.what;
        EXPECT_EQ(lines[2].rfind("Entête :--FF::", 0), 0u) << c.what;
    }
}

// The search lets version bits 01 through, so the header's position and bits are printed before
// the version is refused. No layer, mode or rate line follows.
TEST(FrameHeader, ReservedVersionEndsAfterTheBitLines) {
    Bytes file;
    file.raw({0xFF, 0xEB, 0x90, 0x64}).zeros(296);
    EXPECT_EQ(Analyse(file).memo3, (Lines{
        "Taille fichier : 300",
        "Position entête : 000000(0,d)",
        "Entête :--FF::EB::90::64--",
        "tb : 01 - tc : 01 - td : 1",
        "te : 1001 - tf : 00 - tg : 0 - th : 0",
        "ti : 01 - tj : 10 - tk : 0 - tl: 1 - tm : 00",
        "problème version MPEG",
    }));
}

void PutKey(Bytes& file, size_t offset, const char* key) {
    // Overwrites four bytes in place, so the file must already reach `offset` + 4. The key's
    // terminating NUL is not written.
    for (size_t i = 0; i < 4; ++i) file[offset + i] = static_cast<uint8_t>(key[i]);
}

TEST(FrameHeader, VbrHeaderProbe) {
    struct Case { size_t offset; const char* key; const char* typeLine; };
    // The probe looks at 13, 21 and 36 bytes from the header, here at the start of the file, and
    // nowhere near them: 12 and 37 find nothing. "Xing" must match in case, while "VBRI" matches
    // in any case. "Info" is not taken for a VBR header.
    const Case cases[] = {
        {13, "Xing", "Type: Xing"}, {21, "Xing", "Type: Xing"}, {36, "Xing", "Type: Xing"},
        {36, "VBRI", "Type: Vbri"}, {36, "vbri", "Type: Vbri"}, {13, "VbRi", "Type: Vbri"},
        {36, "Info", nullptr},      {36, "xing", nullptr},      {37, "Xing", nullptr},
        {12, "Xing", nullptr},
    };
    for (const Case& c : cases) {
        Bytes file = FrameAt(0);
        PutKey(file, c.offset, c.key);
        const Lines lines = Analyse(file).memo3;
        ASSERT_GE(lines.size(), 8u);
        // A recognised key inserts its "Type" line at index 7 and pushes "Mode" down by one;
        // without a key, "Mode" stands there.
        EXPECT_EQ(lines[7], c.typeLine ? c.typeLine : "Mode : JointStéréo") << c.key << " at " << c.offset;
    }
    // The first place that holds a key wins.
    Bytes both = FrameAt(0);
    // With keys at both 13 and 36, the nearer one is reported, so the places are tried in rising
    // order.
    PutKey(both, 13, "Xing");
    PutKey(both, 36, "VBRI");
    EXPECT_EQ(Analyse(both).memo3.at(7), "Type: Xing");
}

TEST(FrameHeader, ProbeReadingPastTheEndFailsWithMemo3Cleared) {
    struct Case { size_t after; bool fails; };
    // The probe needs hp + 17, hp + 25 and hp + 40 bytes in turn.
    for (const Case& c : {Case{12, true}, Case{20, true}, Case{35, true}, Case{36, false}}) {
        Bytes file;
        // The leading zeros keep the file long enough for the ID3v1 reader, so the failure can
        // only come from the probe.
        file.zeros(200).raw(kMpeg1Layer3Header).zeros(c.after);
        const Outcome o = Analyse(file);
        if (c.fails) {
            EXPECT_TRUE(o.memo3.empty()) << c.after;
            EXPECT_EQ(o.errors, std::vector<std::string>{"Lecture au-delà de la fin du fichier"}) << c.after;
        } else {
            EXPECT_TRUE(o.errors.empty()) << c.after;
            EXPECT_EQ(o.memo3.at(1), "Position entête : 0000C8(200,d)") << c.after;
        }
    }
}

// An ID3v2.3 tag: one text frame, then zero padding up to its size.
Bytes TitleTag(const Bytes& frameText, uint32_t padding) {
    // The leading 0 is the text-encoding byte that an ID3v2 text frame starts with. It counts in
    // the tag's size: 10 for the tag header, 10 for the frame header, 1 for this byte, then text
    // and padding.
    return Id3v2Tag(3, Frame3("TIT2", Bytes{0}.raw(frameText)).zeros(padding));
}

TEST(FrameHeader, SearchRunsThroughTheTagsPadding) {
    const Bytes tag = TitleTag(Bytes().text("Titre"), 1000);
    // 10 + 10 + 1 + 5 + 1000 = 1026. The size is asserted first because the expected position, 402
    // in hexadecimal, rests on it.
    ASSERT_EQ(tag.size(), 1026u);
    const Lines lines = Analyse(Bytes().raw(tag).raw(FrameAt(0))).memo3;
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Position entête : 000402(1026,d)");
}

TEST(FrameHeader, SearchStartsWhereTheTagsFramesEnd) {
    // A header inside a frame of the tag is not looked at.
    const Bytes text = Bytes().text("Titre").raw(kMpeg1Layer3Header).text("fin");
    const Bytes tag = TitleTag(text, 700);
    ASSERT_EQ(tag.size(), 733u);
    // The frames end at 33, and the header hidden in the text sits at 26. A search from the start
    // of the tag would stop at 26; from 33 it runs through the padding to 733.
    const int64_t framesEnd = 733 - 700;
    TempDir dir;
    Analysis a;
    a.form.InputFile.Open(dir.write("t.mp3", Bytes().raw(tag).raw(FrameAt(0))));
    // The value 2 makes the search accept the Layer III header used here, although
    // SplitFrameHeader gives the layer of such a header as 1. The two are not on the same scale.
    a.form.ExpectedLayerBits = 2;
    a.form.AudioSearchStart = framesEnd;
    a.form.AnalyseFrameHeader();
    ASSERT_GE(a.memo3().size(), 3u);
    EXPECT_EQ(a.memo3()[1], "Position entête : 0002DD(733,d)");
}

TEST(FrameHeader, FewerThanFourBytesToSearchFail) {
    TempDir dir;
    const std::string path = dir.write("t.mp3", FrameAt(0));
    // The start is placed 3 bytes before the end, at the end, and 2 bytes past it. The good header
    // at 0 does not help, as the search does not go back.
    for (int64_t left : {3, 0, -2}) {
        Analysis a;
        // An old line is put in first, so the empty pane below proves that it was cleared and not
        // merely never filled.
        a.form.Memo3.Add("ancien");
        a.form.InputFile.Open(path);
        a.form.ExpectedLayerBits = 2;
        a.form.AudioSearchStart = a.form.InputFile.Size() - left;
        // Called directly, the method throws; through Analyse a read failure shows up as a message
        // among the host's errors.
        EXPECT_THROW(a.form.AnalyseFrameHeader(), IoError) << left;
        EXPECT_TRUE(a.memo3().empty());
    }
}

}  // namespace

namespace {

// The one decoder of header words: the fields as they stand, and a verdict
// that turns down every reserved value.
TEST(FrameHeaderDecoder, FieldsAndReservedValues) {
    // FB gives version 3 and layer 1, 92 is 1001 00 1 0, so bitrate index 9, rate index 0 and
    // padding 1, and 64 starts with mode 01. These are raw bits, not yet looked up in a table.
    const FrameHeaderFields h = SplitFrameHeader(0xFFFB9264);
    EXPECT_EQ(h.version, 3);
    EXPECT_EQ(h.layer, 1);
    EXPECT_EQ(h.bitrateIndex, 9);
    EXPECT_EQ(h.sampleRateIndex, 0);
    EXPECT_EQ(h.padding, 1);
    EXPECT_EQ(h.mode, 1);
    const auto decoded = DecodeFrameHeader(0xFFFB9264);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->layerIndex, 0);
    EXPECT_EQ(BitrateOf(*decoded), 128);
    EXPECT_EQ(SampleRateOf(*decoded), 44100);
    // Version 2 with layer bits 2 gives 4, the index reported elsewhere as "MPEGv2,2.5 Layer 2".
    EXPECT_EQ(LayerIndexOf(2, 2), 4);
    struct Case { const char* what; uint32_t word; };
    // Each word spoils one field of a good header. The reserved version is refused here, though
    // the search accepts it.
    const Case refused[] = {
        {"no sync", 0xFFDB9064},        {"reserved version", 0xFFEB9064}, {"reserved layer", 0xFFF99064},
        {"bitrate index 15", 0xFFFBF064}, {"sample-rate index 3", 0xFFFB9C64},
    };
    for (const Case& c : refused) EXPECT_FALSE(DecodeFrameHeader(c.word)) << c.what;
}

}  // namespace
