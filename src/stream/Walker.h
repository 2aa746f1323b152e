// The walker of a stream, shared by the files that each walk one part of
// it: the search for the stream's start (StreamStart.cpp), the free-format
// lengths (FreeFormat.cpp) and the frames (StreamWalk.cpp).
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "mp3/FrameHeader.h"
#include "io/InputFile.h"
#include "stream/StreamWalk.h"

namespace sondeur::walk {

// The least common multiple of the nine MPEG sample rates: durations are
// summed in 1/(1000 x kRateLcm) s, exactly, whatever rates the frames have.
constexpr int64_t kRateLcm = 14112000;

// A free-format frame ends at the next sync. Real ones stay far below this
// (frames of the fixed rates top out under 3 KB); the bound keeps a search
// through hostile data short.
constexpr int64_t kMaxFreeFormatBytes = 1 << 14;

// Headers in a row that make a stream: one or two that chain by chance are
// common in junk and in tags, three are not.
constexpr int kChainFrames = 3;

// A free-format start competes with the starts within the frames it claims:
// each is followed this far past the first at most, and the one that
// reaches further wins.
constexpr int64_t kCompareBytes = 1 << 16;

// How often a walk tells how far it is.
constexpr int64_t kProgressStep = 4 << 20;

// The bits that frames of one stream share, but for padding, private bit
// and mode extension.
constexpr uint32_t kSteadyBits = 0xFFFFFCCFu;

struct Cancelled {};

using Header = FrameHeaderFields;

// Frames of one stream: what a decoder cannot switch between.
inline bool SameStream(const Header& a, const Header& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRateIndex == b.sampleRateIndex;
}

// Stereo, joint stereo and dual channel alternate in one stream; mono does not.
inline bool SameChannels(const Header& a, const Header& b) { return (a.mode == 3) == (b.mode == 3); }

inline int64_t RoundDiv(int64_t a, int64_t b) { return (2 * a + b) / (2 * b); }

inline bool Starts(const uint8_t* bytes, const char* key) { return std::memcmp(bytes, key, std::strlen(key)) == 0; }

inline int64_t Synchsafe(const uint8_t* b) { return int64_t{b[0] & 0x7F} << 21 | (b[1] & 0x7F) << 14 | (b[2] & 0x7F) << 7 | (b[3] & 0x7F); }

// Of a free-format header: which of the 27 stream kinds (version, layer,
// sample rate) it belongs to, or -1 when the word is no such header.
int FreeFormatKind(uint32_t w);

class Walker {
public:
    Walker(TInputFile& file, WalkControl control) : f_(file), control_(control) {}

    std::optional<StreamSummary> Run(const StreamOrigin& origin);

private:
    void CheckCancel() {
        if (control_.cancel && (ticks_++ & 1023) == 0 && control_.cancel->load(std::memory_order_relaxed))
            throw Cancelled{};
    }
    void ReportProgress(int64_t pos) {
        if (!control_.progressPercent || pos < nextProgress_) return;
        nextProgress_ = pos + kProgressStep;
        const int64_t size = std::max<int64_t>(1, f_.Size());
        control_.progressPercent->store(static_cast<int>(std::min<int64_t>(100, pos * 100 / size)),
                                        std::memory_order_relaxed);
    }
    bool BytesAt(int64_t pos, uint8_t* dst, int32_t n) {
        if (pos < 0 || pos + n > end_) return false;
        f_.Seek(pos);
        f_.Read(dst, n);
        return true;
    }
    // Once per frame: straight from the reader's buffer when it holds the
    // four bytes, else byte by byte through its inline path.
    bool WordAt(int64_t pos, uint32_t& w) {
        if (pos < 0 || pos + 4 > end_) return false;
        int32_t n = 4;
        if (const uint8_t* b = f_.Buffered(pos, n); b && n == 4) {
            w = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
            f_.Seek(pos + 4);
            return true;
        }
        f_.Seek(pos);
        w = uint32_t{f_.ReadByte()} << 24;
        w |= uint32_t{f_.ReadByte()} << 16;
        w |= uint32_t{f_.ReadByte()} << 8;
        w |= f_.ReadByte();
        return true;
    }
    std::optional<Header> HeaderAt(int64_t pos) {
        uint32_t w;
        if (!WordAt(pos, w)) return std::nullopt;
        return DecodeFrameHeader(w);
    }

    int64_t AfterId3v2Tags();
    int64_t Id3v2TagEnd(int64_t pos);
    int64_t FindStreamStart(int64_t from);
    bool Chains(int64_t pos, Header h);
    bool ShortStreamAt(int64_t pos, const Header& h);
    bool CutFirstFrameAt(int64_t pos);
    int64_t Reached(int64_t pos, Header h, int64_t horizon);
    int64_t BestStartFrom(int64_t pos, const Header& h);
    void FindTrailingJunk();
    int64_t FindSync(int64_t from, int64_t limit, const Header& like);
    int64_t LengthAt(int64_t pos, const Header& h);
    int64_t FrameAt(int64_t pos, const Header& h);
    int64_t Resync(int64_t from, int64_t limit);
    void ProbeVbrFrame(int64_t pos, const Header& h, int64_t length);
    void Count(const Header& h, int64_t length);
    void CheckFrame(int64_t pos, uint32_t word, const Header& h, int64_t length);
    void CheckCrc(int64_t pos, const Header& h, int64_t length);
    void LookForVbrHeader(int64_t pos, const Header& h, int64_t length);
    void CheckMusicCrc();
    void FoldMusicTo(int64_t to, bool now = true);
    void ProbeApartVbrFrame();
    int64_t WalkFrames(int64_t start);
    void CommitPending();
    void Junk(int64_t from, int64_t to);
    void Summarise(const StreamOrigin& origin);
    void SeeFrameAt(int64_t pos) {
        if (s_.shownHeaderOffset == pos) s_.shownHeaderInStream = true;
    }

    TInputFile& f_;
    WalkControl control_;
    unsigned ticks_ = 0;
    int64_t nextProgress_ = 0;
    int64_t end_ = 0;
    Header ref_;
    StreamSummary s_;
    int64_t samplesByRate_[4][3] = {};  // by version code and sample-rate index
    int64_t bytes_ = 0;
    int64_t freeLength_ = 0;  // of an unpadded free-format frame, once known
    // Unpadded lengths of fixed-rate frames by bitrate index, -1 until
    // reckoned, for the layer, version and sample rate of lengthsKind_.
    int32_t lengthsKind_ = -1;
    int32_t lengths_[16] = {};
    // Every free-format header that starts in [freeFrom_, freeTo_), by
    // stream kind: one pass over the bytes serves the searches of all kinds.
    int64_t freeFrom_ = 0, freeTo_ = 0;
    std::vector<int64_t> freeHeaders_[27];
    bool vbrFrame_ = false;
    bool lame_ = false;
    int32_t delay_ = 0, padding_ = 0;
    int64_t musicFrom_ = 0;       // where the music that LAME's CRC covers starts
    int64_t musicEnd_ = 0;        // and where LAME's tag says that it ends
    // The music CRC is taken as the walk goes, over the bytes it leaves
    // behind, so that the stream is read once: up to musicAt_, junk left out.
    bool foldMusic_ = false;
    int64_t musicAt_ = 0;
    uint16_t musicCrc_ = 0;
    std::unique_ptr<uint8_t[]> musicBytes_;  // for bytes the reader no longer holds
    bool firstProtected_ = false;  // the first audio frame's protection
    // The junk between frames, which the music CRC leaves out, as long as
    // there is little of it.
    static constexpr size_t kMaxJunkRanges = 1024;
    size_t junkRanges_ = 0;
    bool junkRangesLost_ = false;
    uint32_t lastWord_ = 0;  // the header of the last frame counted
    // The frame met last, counted once the walk has gone past it; its header
    // word only: the header is decoded again when it is counted, which costs
    // less than copying it at every frame.
    struct Frame {
        int64_t pos = -1;
        int64_t length = 0;
        uint32_t word = 0;
    } pending_;
};

}  // namespace sondeur::walk
