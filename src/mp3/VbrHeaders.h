// The Xing and VBRI headers of the first frame, the frame length and the
// duration estimates, written below the frame header's lines.
#pragma once
#include <cstdint>

#include "mp3/FrameHeader.h"
#include "shell/InputFile.h"
#include "shell/Unit1.h"

namespace sondeur {

// With the file just after the VBR header's key when there is one.
void WriteFrameCountAndDurations(TInputFile& file, TMemo& memo, const FrameHeaderFields& header);

// Seconds from a VBR header: `bits` is the audio size times 8, `frames` the
// frame count; -1 when the count is 0.
int32_t VbrDuration(int64_t bits, int32_t frames);

}  // namespace sondeur
