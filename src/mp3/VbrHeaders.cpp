// The frame count and the durations of the first frame's stream, from its
// Xing or VBRI header or else from the frame header alone, into Memo3.
#include "mp3/VbrHeaders.h"

#include "io/Errors.h"
#include "io/ReadField.h"

namespace sondeur {

const std::array<FrameShape, 6> FrameShapes = {{
    {144000, 1, 1152}, {144000, 1, 1152}, {12000, 4, 384},  // MPEG-1 Layers III, II, I
    {72000, 1, 576},   {144000, 1, 1152}, {12000, 4, 384},  // MPEG-2 and 2.5
}};

int32_t FrameLength(const FrameShape& shape, int32_t bitrate, int32_t sampleRate, int32_t padding) {
    return (CheckedDiv(shape.coefficient * bitrate, sampleRate) + padding) * shape.slotBytes;
}

namespace {

void WriteXing(TInputFile& file, TMemo& memo, int64_t audioSize) {
    file.Skip(3);
    const int32_t flags = ReadNumber(file, 1, fmHex);
    // Both fields stand at fixed offsets whatever the flags say.
    const int32_t frameField = ReadNumber(file, 4, fmHex);
    int32_t frames = 0;
    if (flags & 1) {
        frames = frameField;
        memo.Add("Nb frame : " + IntToStr(frames));
    }
    const int32_t byteField = ReadNumber(file, 4, fmHex);
    if (flags & 2) {
        audioSize = byteField;
        memo.Add("Taille fichier : " + IntToStr(audioSize));
    }
    memo.Add("DuréeX : " + FormatSeconds(VbrDuration(audioSize * 8, frames)));
}

void WriteVbri(TInputFile& file, TMemo& memo) {
    file.Skip(2);  // version
    const int32_t delay = ReadNumber(file, 2, fmHex);
    memo.Add("Délai VBRI : " + IntToStr(delay));
    file.Skip(2);  // quality
    const int32_t audioSize = ReadNumber(file, 4, fmHex);
    memo.Add("Taille fichier : " + IntToStr(audioSize));
    const int32_t frames = ReadNumber(file, 4, fmHex);
    memo.Add("Nb frame : " + IntToStr(frames));
    memo.Add("DuréeV : " + FormatSeconds(VbrDuration((int64_t{audioSize} - delay) * 8, frames)));
}

void WriteFromFrameHeader(TMemo& memo, const FrameHeaderFields& h, int64_t audioSize) {
    const FrameShape& shape = FrameShapes[h.layerIndex];
    const int32_t bitrate = BitrateTable[h.bitrateIndex][h.layerIndex];
    const int32_t sampleRate = SampleRateTable[h.sampleRateIndex][h.version];
    const int32_t length = FrameLength(shape, bitrate, sampleRate, h.padding);
    const int64_t frames = CheckedDiv<int64_t>(audioSize, length);
    memo.Add("Taille frame : " + IntToStr(length));
    memo.Add("Nombre de frame : " + IntToStr(frames));
    // 64-bit products: files of 256 MiB and more overflow 32 bits here.
    const int64_t d0 = CheckedDiv<int64_t>(audioSize * 8 / 1000, bitrate);
    memo.Add("Durée0 : " + FormatSeconds(d0));
    const int64_t d1 = CheckedDiv<int64_t>(frames * shape.samples, sampleRate);
    memo.Add("Durée1 : " + FormatSeconds(d1));
}

}  // namespace

int32_t VbrDuration(int64_t bits, int32_t frames) {
    if (frames == 0) return -1;
    // Extended precision, as the estimate has always been computed: K / (K / x)
    // is not always x, and double rounds otherwise, so that some counts that
    // are multiples of 38 would show another second.
    const long double kbits = static_cast<long double>(bits) / 1000;
    // The rule of thumb: a file of N frames holds N / 38 - 1 seconds.
    const long double seconds = static_cast<long double>(frames) / 38 - 1;
    if (seconds == 0) throw MathError("Division par zéro");
    const long double kbitsPerSecond = kbits / seconds;
    if (kbitsPerSecond == 0) throw MathError("Opération en virgule flottante incorrecte");
    return static_cast<int32_t>(kbits / kbitsPerSecond);
}

void WriteFrameCountAndDurations(TInputFile& file, TMemo& memo, const FrameHeaderFields& header) {
    // Everything after the header, a tag at the end of the file included.
    const int64_t audioSize = file.Size() - header.position;
    switch (header.tagKind) {
        case VbrTagKind::Xing: WriteXing(file, memo, audioSize); break;
        case VbrTagKind::Vbri: WriteVbri(file, memo); break;
        case VbrTagKind::None: WriteFromFrameHeader(memo, header, audioSize); break;
    }
}

}  // namespace sondeur
