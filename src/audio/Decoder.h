// The sound of a file, decoded by the field's own decoders: libmpg123 for
// MPEG audio, libavcodec for the codecs of ASF files. A decoder hands the
// audio on as it goes, mixed to one channel, and says which frames it could
// not decode, where they lie and why.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stream/StreamWalk.h"

namespace sondeur::audio {

// What the decoder receives, block after block.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Before the first samples, and whenever the rate changes.
    virtual void Rate(int32_t sampleRate) = 0;
    // Samples of the channels mixed, full scale at 1.
    virtual void Samples(const float* mono, size_t count) = 0;
};

// A frame (MPEG) or a packet (ASF) that the decoder refused.
struct DecodeError {
    int64_t offset = 0;  // of the frame or packet in the file
    int64_t index = 0;   // its rank among those decoded, from 0
    std::string reason;  // the decoder's own words
    int64_t lostSamples = 0;
};

struct DecodeResult {
    std::string decoder;  // "libmpg123", "libavcodec"
    std::string codec;    // "mp3", "mp2", "mp1", "wmav2", ...
    std::string version;  // the decoder library's
    int64_t frames = 0;   // frames (MPEG) or packets (ASF) decoded
    int64_t samples = 0;  // per channel, as decoded (no delay or padding taken off)
    int32_t sampleRate = 0, channels = 0;
    std::vector<DecodeError> errors;
    int64_t lostSamples = 0;
    // What the walk counted, for MPEG streams: the decoded count is checked against it.
    std::optional<StreamSummary> stream;
    // The decoder could not start or stopped short: why, in French.
    std::string failure;
    bool cancelled = false;
};

// How far and whether to go on; both may be null.
struct DecodeControl {
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<int>* progressPercent = nullptr;
};

class Decoder {
public:
    virtual ~Decoder() = default;
    virtual DecodeResult Decode(const std::string& path, PcmSink& sink, DecodeControl control) = 0;
};

// The decoder for a file as its analysis found it: MPEG audio when the
// extension asked for a layer, ASF otherwise.
std::unique_ptr<Decoder> DecoderFor(const StreamOrigin& origin);

std::unique_ptr<Decoder> MakeMpegDecoder(const StreamOrigin& origin);
std::unique_ptr<Decoder> MakeAsfDecoder();

}  // namespace sondeur::audio
