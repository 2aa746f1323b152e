// The Xing and VBRI headers of the first frame, the frame length and the
// duration estimates, written below the frame header's lines.
#pragma once
#include <array>
#include <cstdint>

#include "mp3/FrameHeader.h"
#include "io/InputFile.h"
#include "form/Unit1.h"

namespace sondeur {

// Frame length L = (coefficient x B / S + P) x slotBytes and the samples per
// frame, by layer index (ISO/IEC 11172-3, ISO/IEC 13818-3).
struct FrameShape {
    int32_t coefficient;
    int32_t slotBytes;
    int32_t samples;
};
extern const std::array<FrameShape, 6> FrameShapes;

// B in kbit/s, S in Hz; S = 0 fails with a MathError.
int32_t FrameLength(const FrameShape& shape, int32_t bitrate, int32_t sampleRate, int32_t padding);

// With the file just after the VBR header's key when there is one.
void WriteFrameCountAndDurations(TInputFile& file, TMemo& memo, const FrameHeaderFields& header);

// Seconds from a VBR header: `bits` is the audio size times 8, `frames` the
// frame count; -1 when the count is 0.
int32_t VbrDuration(int64_t bits, int32_t frames);

}  // namespace sondeur
