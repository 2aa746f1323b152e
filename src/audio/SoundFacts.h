// The sound of one file, decoded and measured, and what it adds to the
// file's facts: the "decode" structure, the summary's decoded keys, and the
// problems that only decoding shows.
#pragma once
#include <optional>
#include <string>

#include "audio/Bandwidth.h"
#include "audio/Decoder.h"
#include "audio/Spectrum.h"
#include "facts/Facts.h"
#include "stream/StreamWalk.h"

namespace sondeur::audio {

struct SoundFindings {
    DecodeResult decode;
    Bandwidth bandwidth;
    StreamClaim claim;
    std::optional<TranscodeVerdict> transcode;
    // With `keepColumns`: the spectrogram's columns, and the lines to draw on it.
    std::optional<SpectrogramColumns> columns;
};

// Decodes the file as its analysis found it (`facts` gives what the stream
// claims: bit rate, the LAME tag's lowpass).
SoundFindings AnalyseSound(const std::string& path, const StreamOrigin& origin, const FileFacts& facts,
                           bool keepColumns, DecodeControl control = {});

// What the stream claims of its band, from the facts of its analysis.
StreamClaim ClaimOf(const FileFacts& facts, int32_t decodedRate);

void AddSoundFacts(FileFacts& facts, const SoundFindings& sound);

}  // namespace sondeur::audio
