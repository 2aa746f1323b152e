// How far up the decoded audio reaches, and whether a cut below what the
// stream claims points to an earlier lossy encoding (docs/bandwidth.md says
// how, and where it fails).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "audio/Spectrum.h"

namespace sondeur::audio {

struct Bandwidth {
    bool measured = false;     // enough loud audio for a measure
    double ceilingHz = 0;      // above it the energy stays within 10 dB of the floor
    bool reachesNyquist = false;  // no floor: the audio fills the band to the top
    double floorDb = 0;        // the level at the top of the band (dB per bin against a full-scale sine)
    double passDb = 0;         // the level just below the ceiling
    double soundDb = -300;     // the least level that counts as sound, from the middle of the band and its loudest
    double dropDb = 0;         // passDb less floorDb
    double edgeHz = 0;         // how wide the fall from passDb - 3 dB to the floor + 10 dB is
    double holesFraction = 0;  // of the loud blocks, those whose band under the ceiling empties alone
    // Of the bins of the sound's bands from 2 kHz to the ceiling, those 20 dB
    // under their band's median in their block: about 0.7 % in noise-like
    // sound, many more where a codec short of bits coded the band coarsely.
    double coarseFraction = 0;
    int32_t coarseBands = 0;   // the bands that share counts
    int64_t coarseBins = 0;    // the bins it counts over all the blocks
    int64_t loudBlocks = 0;
};

Bandwidth MeasureBandwidth(const Spectrum& spectrum);

// What the stream says of its band.
struct StreamClaim {
    int32_t sampleRate = 0;
    int32_t bitrateKbps = 0;           // the average
    std::optional<int32_t> lowpassHz;  // the LAME tag's, when it states one
};

struct TranscodeVerdict {
    std::string grade;     // "probable", "possible" or "non"
    double expectedHz = 0; // the band the stream should reach
    std::string expectedFrom;  // "lame_tag" or "bitrate"
    double gapHz = 0;      // expected less measured
    bool hardEdge = false; // a deep, steep cut
    bool holes = false;    // the band under the cut empties block by block
    bool encoderLowpass = false;  // the cut lies where an encoder's lowpass does, and is as wide
    bool coarse = false;   // the band was coded with fewer bits than the stream's rate gives
    std::string reason;    // French, the numbers that led to the grade
};

// Nothing when the audio gives no measure.
std::optional<TranscodeVerdict> JudgeTranscode(const Bandwidth& b, const StreamClaim& claim);

// Whether LAME puts its lowpass there at that sample rate.
bool IsLameLowpass(double ceilingHz, int32_t sampleRate);

// The least band that encoders give a stream of that bit rate (kbit/s, all
// channels), at 44.1 or 48 kHz.
double LeastExpectedBandHz(int32_t kbps);

}  // namespace sondeur::audio
