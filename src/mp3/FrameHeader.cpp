// The first MPEG audio frame header of the expected layer, into Memo3.
#include "mp3/FrameHeader.h"

#include "mp3/Lyrics3Facts.h"
#include "mp3/MpegFacts.h"
#include "mp3/VbrHeaders.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

const std::array<std::string_view, 6> LayerNames = {
    "MPEGv1 Layer 3",     "MPEGv1 Layer 2",     "MPEGv1 Layer 1",
    "MPEGv2,2.5 Layer 3", "MPEGv2,2.5 Layer 2", "MPEGv2,2.5 Layer 1",
};

const std::array<std::string_view, 4> ChannelModeNames = {"Stéréo", "JointStéréo", "DualChanel", "SingleChanel"};

// ISO/IEC 11172-3 for MPEG-1, ISO/IEC 13818-3 for the lower sample rates
// (MPEG-2 Layers II and III share a column, MPEG-2.5 uses MPEG-2's).
const std::array<std::array<int32_t, 6>, 16> BitrateTable = {{
    //  V1 L3, V1 L2, V1 L1, V2 L3, V2 L2, V2 L1
    {0, 0, 0, 0, 0, 0},
    {32, 32, 32, 8, 8, 32},
    {40, 48, 64, 16, 16, 48},
    {48, 56, 96, 24, 24, 56},
    {56, 64, 128, 32, 32, 64},
    {64, 80, 160, 40, 40, 80},
    {80, 96, 192, 48, 48, 96},
    {96, 112, 224, 56, 56, 112},
    {112, 128, 256, 64, 64, 128},
    {128, 160, 288, 80, 80, 144},
    {160, 192, 320, 96, 96, 160},
    {192, 224, 352, 112, 112, 176},
    {224, 256, 384, 128, 128, 192},
    {256, 320, 416, 144, 144, 224},
    {320, 384, 448, 160, 160, 256},
    {0, 0, 0, 0, 0, 0},
}};

const std::array<std::array<int32_t, 4>, 4> SampleRateTable = {{
    // MPEG-2.5, reserved, MPEG-2, MPEG-1
    {11025, 0, 22050, 44100},
    {12000, 0, 24000, 48000},
    {8000, 0, 16000, 32000},
    {0, 0, 0, 0},
}};

std::string StreamFormatName(int32_t version, int32_t layer) {
    static constexpr const char* kVersions[] = {"MPEG-2.5", "", "MPEG-2", "MPEG-1"};
    static constexpr const char* kLayers[] = {"", "Layer III", "Layer II", "Layer I"};
    return std::string(kVersions[version & 3]) + " " + kLayers[layer & 3];
}

namespace {

// Where a Xing header follows the side information (MPEG-2 mono, MPEG-1 mono
// or MPEG-2 stereo, MPEG-1 stereo), as steps from the end of the previous
// read; the VBRI header stands at the last place.
constexpr int kProbeSteps[] = {9, 4, 11};

// One of the window's last three bytes is FF, so a later window may start there.
constexpr bool HoldsSyncByte(uint32_t window) {
    return (window & 0xFF) == 0xFF || (window & 0xFF00) == 0xFF00 || (window & 0xFF0000) == 0xFF0000;
}

VbrTagKind ProbeVbrHeader(TInputFile& file) {
    for (int step : kProbeSteps) {
        file.Skip(step);
        const std::string key = ReadField(file, 4, fmText);
        if (key == "Xing") return VbrTagKind::Xing;
        if (UpperCase(key) == "VBRI") return VbrTagKind::Vbri;
    }
    return VbrTagKind::None;
}

}  // namespace

void TForm1::AnalyseFrameHeader() {
    Memo3.Clear();
    // The last of the trailing tags that the facts tell of; the lines never read it.
    try {
        AddLyrics3Facts(Facts, InputFile, AudioSearchStart);
    } catch (const std::exception&) {
        Facts.AddProblem("lyrics3_unread", std::nullopt, "le tag Lyrics3 ne se lit pas");
    }

    // A four-byte window moved on one byte at a time; this may run through
    // the whole file. Only a window that starts with FF and a byte with the
    // three high bits set (the frame sync) can pass, so while its last three
    // bytes hold no FF the reader may pass over every byte up to the next
    // such pair: the same header is found, or none.
    TInputFile& file = InputFile;
    file.Seek(AudioSearchStart);
    uint32_t window = 0;
    for (int i = 0; i < 3; ++i) window = (window << 8) | file.ReadByte();
    const uint32_t layerBits = static_cast<uint32_t>(ExpectedLayerBits);
    for (;;) {
        window = (window << 8) | file.ReadByte();
        if (IsFrameHeader(window, layerBits) || file.Eof()) break;
        if (!HoldsSyncByte(window)) {
            file.SkipToByteFollowedBy(0xFF, 0xE0);
            if (file.Eof()) break;
            window = 0;  // the bytes passed over cannot start a header, as 0 cannot
        }
    }
    // A header that ends on the last byte of the file counts as none.
    if (file.Eof()) {
        Facts.AddProblem("mpeg_no_header", std::nullopt, "aucun en-tête de trame MPEG trouvé");
        Memo3.Add("problème fichier sans entête");
        return;
    }

    FrameHeaderFields h = SplitFrameHeader(window);
    h.position = file.Position() - 4;
    const uint32_t h0 = window >> 24, h1 = (window >> 16) & 0xFF, h2 = (window >> 8) & 0xFF, h3 = window & 0xFF;
    h.tagKind = ProbeVbrHeader(file);

    const int32_t protection = h1 & 1;
    const int32_t privateBit = h2 & 1;
    const int32_t mode = h.mode;
    const int32_t modeExtension = static_cast<int32_t>((h3 >> 4) & 3);
    const int32_t copyright = (h3 >> 3) & 1;
    const int32_t original = (h3 >> 2) & 1;
    const int32_t emphasis = h3 & 3;

    Memo3.Add("Taille fichier : " + IntToStr(file.Size()));
    ShownHeaderPosition = h.position;
    Memo3.Add("Position entête : " + IntToHex(h.position, 6) + "(" + IntToStr(h.position) + ",d)");
    Memo3.Add("Entête :--" + IntToHex(h0, 2) + "::" + IntToHex(h1, 2) + "::" + IntToHex(h2, 2) + "::" +
              IntToHex(h3, 2) + "--");
    Memo3.Add("tb : " + BitString(h.version, 2) + " - tc : " + BitString(h.layer, 2) +
              " - td : " + BitString(protection, 1));
    Memo3.Add("te : " + BitString(h.bitrateIndex, 4) + " - tf : " + BitString(h.sampleRateIndex, 2) +
              " - tg : " + IntToStr(h.padding) + " - th : " + IntToStr(privateBit));
    Memo3.Add("ti : " + BitString(mode, 2) + " - tj : " + BitString(modeExtension, 2) + " - tk : " +
              IntToStr(copyright) + " - tl: " + IntToStr(original) + " - tm : " + BitString(emphasis, 2));

    // The facts read the frame's bytes on their own; the lines go on from here.
    const int64_t resume = file.Position();
    try {
        AddMpegFacts(Facts, file, h, window, TrailingTagsStart(Facts, file.Size()));
    } catch (const std::exception&) {
        Facts.AddProblem("mpeg_first_frame_unread", h.position,
                         "la première trame ne peut pas être lue en entier");
    }
    file.Seek(resume);

    if (h.version == 1) {
        Memo3.Add("problème version MPEG");
        return;
    }
    // ExpectedLayerBits is 2, 4 or 6, so the layer code is 1 to 3 and li stays
    // inside the tables.
    h.layerIndex = LayerIndexOf(h.version, h.layer);
    Memo3.Add("Layer index : " + IntToStr(h.layerIndex) + " \"" + std::string(LayerNames[h.layerIndex]) + "\"");
    if (h.tagKind == VbrTagKind::Vbri) Memo3.Add("Type: Vbri");
    if (h.tagKind == VbrTagKind::Xing) Memo3.Add("Type: Xing");
    Memo3.Add("Mode : " + std::string(ChannelModeNames[mode]));
    Memo3.Add("BiteRate : " + IntToStr(BitrateTable[h.bitrateIndex][h.layerIndex]));
    Memo3.Add("SampleRate : " + IntToStr(SampleRateTable[h.sampleRateIndex][h.version]));

    WriteFrameCountAndDurations(file, Memo3, h);
}

// The extension named a layer that the file does not hold where its audio
// starts: the facts tell the stream's own, as the walk does.
void TForm1::NoteOtherLayer(const std::string& path, bool wanted) {
    if (!wanted) return;
    try {
        NoteOtherLayerStream(Facts, InputFile, AudioSearchStart, ExpectedLayerBits / 2, ShownHeaderPosition,
                             ExtensionOf(path));
    } catch (const std::exception&) {
        // A file that changed under the reader: the facts stay as they were.
    }
}

}  // namespace sondeur
