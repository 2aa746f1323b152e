// The first frame header, its VBR headers and LAME's extension as facts.
#pragma once
#include <cstdint>
#include <string>

#include "facts/Facts.h"
#include "mp3/FrameHeader.h"
#include "io/InputFile.h"

namespace sondeur {

// Reads the first frame's bytes from `file` (its position is left anywhere)
// and adds `mpeg`, `xing` or `vbri`, `lame`, and the summary's format, rate,
// channels and estimated duration. `audioEnd` is where the trailing tags begin.
void AddMpegFacts(FileFacts& facts, TInputFile& file, const FrameHeaderFields& h, uint32_t word, int64_t audioEnd);

// The rate's mode that LAME's tag states ("CBR", "ABR", "VBR"), if it states one.
std::optional<std::string> LameBitrateMode(const FileFacts& facts);
// The duration of these samples less the encoder's delay and padding; nothing when they leave none.
std::optional<double> GaplessSeconds(int64_t samples, const GaplessFacts& gapless, int32_t sampleRate);
// The format, rates and duration that a header gave the summary, taken back
// when no stream stands behind it.
void ForgetStreamSummary(Summary& s);

// A stream in free format, its first frame at `offset`: sound, and said as such.
void AddFreeFormatProblem(FileFacts& facts, int64_t offset);

// A stream of another layer than the extension's (`expectedLayer`, the
// header's layer field) where the audio starts at `at`: its first frame there
// and a second of its kind after it. The search for the extension's layer
// then found no header, or a sync by chance inside that stream (`shown`): the
// facts say the stream's layer rather than those.
void NoteOtherLayerStream(FileFacts& facts, TInputFile& file, int64_t at, int32_t expectedLayer,
                          std::optional<int64_t> shown, const std::string& extension);

// "flux Layer II dans un fichier .mp3": a stream of `layer` (1 to 3) under
// an extension that names another.
std::string OtherLayerText(int32_t layer, const std::string& extension);
// The words of `stream_shown_header_apart` once the stream is known.
std::string ShownHeaderApartText(int64_t offset);

// Where the ID3v1 and APE tags that the facts hold begin, else the file's end.
int64_t TrailingTagsStart(const FileFacts& facts, int64_t fileSize);

}  // namespace sondeur
