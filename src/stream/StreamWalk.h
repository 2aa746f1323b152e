// The audio stream counted frame by frame: the exact duration, the bit-rate
// mode and the faults of the stream, where the first frame only gives
// estimates. Run after the analysis, on a reader of its own, so a front end
// may run it on another thread. It finds the stream by itself: the header
// that Memo3 shows is only compared with what it finds.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "io/InputFile.h"
#include "form/Unit1.h"

namespace sondeur {

enum class BitrateMode { Cbr, Vbr };

// What the Xing, Info or VBRI frame at the start of the stream announces.
struct VbrFrameCounts {
    std::string key;                // "Xing", "Info" or "VBRI"
    int64_t offset = 0;             // of its frame
    std::optional<int64_t> frames;  // audio frames, the VBR frame left out
    std::optional<int64_t> bytes;   // the stream's bytes, the VBR frame included
};

// Whether a VBR header's count of frames is the walk's: some encoders count
// the VBR header's own frame, others do not; both are taken.
inline bool FramesAgree(int64_t announced, int64_t counted) {
    return announced == counted || announced == counted + 1;
}

// Of an ASF file: the packet counts of its header and of its Data object.
struct AsfPackets {
    int64_t header = 0;                // the File Properties object's count
    std::optional<int64_t> data;       // the Data object's, when it gives one
    std::optional<int64_t> wholeInFile;  // packets that the file holds whole, when they have one size
};

// A fault of some frames: how many, and where the first one lies.
struct FrameFault {
    int64_t frames = 0;
    std::optional<int64_t> first;
    void Add(int64_t at) {
        if (frames++ == 0) first = at;
    }
};

// LAME's CRC of the music (the frames after its own) against the bytes found.
struct MusicCrc {
    int64_t offset = 0;  // of the CRC field in LAME's tag
    uint16_t announced = 0, computed = 0;
};

struct StreamSummary {
    // False for an ASF file: its header gives the duration and nothing else.
    bool frameCounted = true;
    int64_t frames = 0;  // audio frames: the Xing, Info or VBRI frame is not one
    int64_t samples = 0;
    double seconds = 0;  // the duration unrounded: the samples over their rates
    // Of the stream's first frame: MPEG version code (0 2.5, 2 MPEG-2, 3 MPEG-1), Hz and channels.
    int32_t version = 0, sampleRate = 0, channels = 0;
    // Milliseconds to the nearest, halves up.
    int64_t durationMs = 0;
    // Without LAME's encoder delay and padding; only when the LAME header
    // describes the stream as found (same frame count, last frame whole).
    std::optional<int64_t> gaplessDurationMs;
    std::optional<int64_t> gaplessSamples;  // the same in samples, unrounded
    BitrateMode bitrateMode = BitrateMode::Cbr;
    int32_t minKbps = 0, maxKbps = 0, avgKbps = 0;
    // 1, 2 or 3 (Layer I, II, III), of the stream's first frame.
    int32_t layer = 0;
    // The layer that the file's extension names, and the extension as written.
    int32_t extensionLayer = 0;
    std::string extension;
    // Where the stream starts (its VBR frame included), and the bytes between
    // the ID3v2 tag (or the start of the file) and there.
    int64_t streamOffset = 0;
    int64_t junkBeforeBytes = 0;
    int64_t audioOffset = 0;  // where the first audio frame starts
    // The header that Memo3 shows, and whether it is one of the stream's frames.
    std::optional<int64_t> shownHeaderOffset;
    bool shownHeaderInStream = false;
    std::optional<VbrFrameCounts> vbrFrame;
    int64_t streamBytes = 0;  // of the frames counted, the VBR frame included
    // Frames whose version, layer, sample rate or number of channels differ
    // from the first's (stereo and joint stereo alternate in one stream), and
    // where the first of them lies.
    int64_t mismatchedFrames = 0;
    std::optional<int64_t> firstMismatchOffset;
    // Protected frames whose CRC does not check (at their CRC field), frames
    // whose protection differs from the first audio frame's, frames of the
    // reserved emphasis.
    FrameFault crcFailures, protectionSwitches, reservedEmphasis;
    // A Xing, Info or VBRI header in a frame after the stream's first, and
    // one in the frame that Memo3 shows when that frame is not the stream's.
    std::optional<VbrFrameCounts> laterVbrFrame, apartVbrFrame;
    std::optional<MusicCrc> musicCrc;
    bool freeFormat = false;
    // Bytes between frames that belong to none, and where the first of them lies.
    int64_t junkBytes = 0;
    std::optional<int64_t> firstJunkOffset;
    bool truncatedLastFrame = false;  // counted, with its samples, as decoders do
    int64_t truncatedFrameOffset = 0;  // of the cut frame's header
    // Bytes between the last frame and the trailing tags (ID3v1, APE,
    // Lyrics3, an ID3v2 tag appended), and where they start: 0 and nothing
    // when there are none; nothing of an ASF file.
    std::optional<int64_t> trailingJunkBytes;
    std::optional<int64_t> trailingJunkOffset;
    // An ID3v2 tag that starts where the last frame ends: no junk, but a tag
    // that readers of the file's start do not see.
    std::optional<int64_t> trailingId3v2Offset;
    int64_t audioEnd = 0;  // where the trailing ID3v1, APE and Lyrics3 tags begin
    int64_t walkEnd = 0;   // where the last frame ends, or where no frame follows
    std::optional<AsfPackets> asfPackets;
};

// What the walk takes from the analysis, copied out of the form so that the
// next analysis may run while a walk is still going.
struct StreamOrigin {
    // The layer code that the extension asks for (1 Layer III, 2 Layer II,
    // 3 Layer I), or 0 when the file went to no MPEG analysis: then only an
    // ASF file has a stream.
    int32_t expectedLayer = 0;
    // The frame header that Memo3 shows, if any.
    std::optional<int64_t> shownHeader;
};
StreamOrigin StreamOriginOf(const TForm1& form);

// Each audio frame counted, in the stream's order, for a reader that wants
// the frames themselves (a decoder): where it starts and the bytes it has in
// the file (fewer than its header says for a last frame cut short).
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void Frame(int64_t offset, int64_t bytes) = 0;
};

// Where a walk stands, 0 to 100, written now and then for a front end to
// show; and the flag that stops it, read as often.
struct WalkControl {
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<int>* progressPercent = nullptr;
    FrameSink* frames = nullptr;
};

// Finds the stream after the ID3v2 tag and follows its frames to the end of
// the audio. Gives nothing when no stream is found or when the walk is
// cancelled.
std::optional<StreamSummary> WalkStream(TInputFile& file, const StreamOrigin& origin, WalkControl control = {});

// Opens the file anew and walks it. A file that vanished since the analysis
// gives nothing, never a failure. Of an ASF file, the duration is the play
// duration less the preroll, which the play duration counts.
std::optional<StreamSummary> AnalyseStream(const std::string& path, const StreamOrigin& origin,
                                           const std::atomic<bool>* cancel = nullptr,
                                           std::atomic<int>* progressPercent = nullptr);
// The same on a reader already open on `path`, that of the analysis: the
// file is opened once for both.
std::optional<StreamSummary> AnalyseStream(TInputFile& file, const std::string& path, const StreamOrigin& origin,
                                           const std::atomic<bool>* cancel = nullptr,
                                           std::atomic<int>* progressPercent = nullptr);

// "Durée exacte : 3 min 25,432 s · 8 901 trames · VBR 128–320 kbit/s (moy. 245) · flux sain"
std::string StreamStatusLine(const std::optional<StreamSummary>& summary);

// "1 trame", "12 345 trames": the count grouped, then the word that fits it.
std::string Counted(int64_t n, const char* one, const char* many);

// "3 min 25,432 s", "1 h 0 min 5,000 s", "0,026 s".
std::string FormatMilliseconds(int64_t ms);

}  // namespace sondeur
