// The stream walk: where the stream starts, then frame after frame by their
// lengths to the trailing tags.
#include "stream/StreamWalk.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "mp3/FrameHeader.h"
#include "mp3/TrailingTags.h"
#include "mp3/VbrFrame.h"
#include "mp3/VbrHeaders.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "stream/AsfStream.h"

namespace sondeur {

namespace {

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
bool SameStream(const Header& a, const Header& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRateIndex == b.sampleRateIndex;
}

int64_t RoundDiv(int64_t a, int64_t b) { return (2 * a + b) / (2 * b); }

bool Starts(const uint8_t* bytes, const char* key) { return std::memcmp(bytes, key, std::strlen(key)) == 0; }

int64_t Synchsafe(const uint8_t* b) { return int64_t{b[0] & 0x7F} << 21 | (b[1] & 0x7F) << 14 | (b[2] & 0x7F) << 7 | (b[3] & 0x7F); }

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
    // Once per frame: byte reads stay in the reader's inline path.
    bool WordAt(int64_t pos, uint32_t& w) {
        if (pos < 0 || pos + 4 > end_) return false;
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
    int64_t Reached(int64_t pos, Header h, int64_t horizon);
    int64_t BestStartFrom(int64_t pos, const Header& h);
    void FindTrailingJunk();
    int64_t FindSync(int64_t from, int64_t limit, const Header& like);
    int64_t LengthAt(int64_t pos, const Header& h);
    int64_t FrameAt(int64_t pos, const Header& h);
    int64_t Resync(int64_t from, int64_t limit);
    void ProbeVbrFrame(int64_t pos, const Header& h, int64_t length);
    void Count(const Header& h, int64_t length);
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
    // Every free-format header that starts in [freeFrom_, freeTo_), by
    // stream kind: one pass over the bytes serves the searches of all kinds.
    int64_t freeFrom_ = 0, freeTo_ = 0;
    std::vector<int64_t> freeHeaders_[27];
    bool vbrFrame_ = false;
    bool lame_ = false;
    int32_t delay_ = 0, padding_ = 0;
    uint32_t lastWord_ = 0;  // the header of the last frame counted
};

// Past the ID3v2 tags at the start, each by its declared size (10 bytes of
// header, the size, 10 more with a footer), as players skip them: a false
// sync inside a tag, or a tag that its lister cannot walk, never starts the
// stream. A size that goes past the end of the file is not taken.
int64_t Walker::AfterId3v2Tags() {
    int64_t pos = 0;
    for (int64_t next; (next = Id3v2TagEnd(pos)) >= 0;) pos = next;
    return pos;
}

// Where the ID3v2 tag that starts at `pos` ends, or -1 when none starts
// there or it would end past the audio.
int64_t Walker::Id3v2TagEnd(int64_t pos) {
    uint8_t b[10];
    if (!BytesAt(pos, b, 10) || !Starts(b, "ID3") || b[3] == 0xFF || b[4] == 0xFF) return -1;
    const int64_t next = pos + 10 + Synchsafe(b + 6) + (b[3] >= 4 && (b[5] & 0x10) ? 10 : 0);
    return next <= end_ ? next : -1;
}

// The first header from `from` on that starts a stream; -1 when none does.
// Failing that, two whole frames with no third after them, at the end of
// the audio: a short stream followed by junk.
int64_t Walker::FindStreamStart(int64_t from) {
    int64_t shortStream = -1;
    for (int64_t q = from; q + 4 <= end_; ++q) {
        CheckCancel();
        ReportProgress(q);
        f_.Seek(q);
        f_.SkipToByte(0xFF);
        q = f_.Position();
        const std::optional<Header> h = HeaderAt(q);
        if (!h) continue;
        freeLength_ = 0;  // a false start's free-format length is no measure
        if (Chains(q, *h)) return h->bitrateIndex == 0 ? BestStartFrom(q, *h) : q;
        if (shortStream < 0 && ShortStreamAt(q, *h)) shortStream = q;
    }
    freeLength_ = 0;
    return shortStream;
}

// Two whole frames of fixed rate, alike but for padding and the private and
// mode-extension bits, and fewer bytes after them than they hold: what a
// short stream with junk at its end looks like, and chance in junk does not.
bool Walker::ShortStreamAt(int64_t pos, const Header& h) {
    if (h.bitrateIndex == 0) return false;
    uint32_t first = 0, second = 0;
    const int64_t length = LengthAt(pos, h);
    if (length <= 0 || !WordAt(pos, first) || !WordAt(pos + length, second) || ((first ^ second) & kSteadyBits) != 0)
        return false;
    const std::optional<Header> h2 = DecodeFrameHeader(second);
    const int64_t length2 = h2 ? LengthAt(pos + length, *h2) : 0;
    const int64_t after = pos + length + length2;
    return length2 > 0 && after <= end_ && end_ - after < length + length2;
}

// Where the frames from `pos` on stop chaining, `horizon` at most. The
// free-format length found is left as it was.
int64_t Walker::Reached(int64_t pos, Header h, int64_t horizon) {
    const int64_t saved = freeLength_;
    freeLength_ = 0;
    const Header first = h;
    int64_t at = pos;
    while (at < horizon) {
        CheckCancel();
        const int64_t length = LengthAt(at, h);
        if (length <= 0) break;
        at = std::min(at + length, end_);
        const std::optional<Header> next = HeaderAt(at);
        if (!next || !SameStream(*next, first) || (next->bitrateIndex == 0) != (first.bitrateIndex == 0)) break;
        h = *next;
    }
    freeLength_ = saved;
    return std::min(at, horizon);
}

// A free-format start is measured by the next sync of its kind, so junk
// takes it easily: when its frames stop chaining soon, the starts inside
// them, and one where they end, compete with it, and the one whose frames
// reach further wins; the first, when none does. The winner's free-format
// length is the one the walk goes on with.
int64_t Walker::BestStartFrom(int64_t pos, const Header& h) {
    const int64_t horizon = std::min(end_, pos + kCompareBytes);
    int64_t best = pos;
    int64_t bestReach = Reached(pos, h, horizon);
    const int64_t claimed = bestReach;
    for (int64_t q = pos + 1; q <= claimed && bestReach < horizon && q + 4 <= end_; ++q) {
        CheckCancel();
        f_.Seek(q);
        f_.SkipToByte(0xFF);
        q = f_.Position();
        if (q > claimed) break;
        const std::optional<Header> other = HeaderAt(q);
        if (!other) continue;
        freeLength_ = 0;
        if (!Chains(q, *other)) continue;
        const int64_t reach = Reached(q, *other, horizon);
        if (reach > bestReach) {
            best = q;
            bestReach = reach;
        }
    }
    freeLength_ = 0;
    Chains(best, *HeaderAt(best));
    return best;
}

// True when the frame at `pos` and those after it chain by their lengths
// and agree with it on version, layer and sample rate, kChainFrames headers
// in a row, or up to the end of the audio (where a shorter stream's last
// frame may be cut short, though not its only one).
bool Walker::Chains(int64_t pos, Header h) {
    const Header first = h;
    const bool free = h.bitrateIndex == 0;
    for (int n = 1; n < kChainFrames; ++n) {
        const int64_t length = LengthAt(pos, h);
        if (length <= 0) return false;
        const int64_t next = pos + length;
        if (next == end_) return n >= 2 || !free;  // a lone free-format frame is measured by the end itself
        if (next > end_) return n >= 2;
        const std::optional<Header> n2 = HeaderAt(next);
        if (!n2 || !SameStream(*n2, first) || (n2->bitrateIndex == 0) != free) return false;
        pos = next;
        h = *n2;
    }
    return true;
}

// The next header from `from` on, before `limit`, of the same stream as
// `like` and with its bitrate index; -1 when there is none.
// Of a free-format header: which of the 27 stream kinds (version, layer,
// sample rate) it belongs to, or -1 when the word is no such header.
int FreeFormatKind(uint32_t w) {
    if ((w & 0xFFE0F000u) != 0xFFE00000u) return -1;
    const uint32_t version = w >> 19 & 3, layer = w >> 17 & 3, rate = w >> 10 & 3;
    if (version == 1 || layer == 0 || rate == 3) return -1;
    return static_cast<int>(((version == 0 ? 0 : version - 1) * 3 + layer - 1) * 3 + rate);
}

// The next free-format header of `like`'s kind (`like` is one) from `from`
// on, before `limit`; -1 when there is none. The bytes are listed once, in
// order, whatever kinds are looked for: junk that holds headers of many
// kinds, each followed by no other of its kind, costs no more than a read.
int64_t Walker::FindSync(int64_t from, int64_t limit, const Header& like) {
    limit = std::min(limit, end_ - 3);
    if (from < 0 || from >= limit) return -1;
    if (from < freeFrom_ || from > freeTo_) {
        for (auto& list : freeHeaders_) list.clear();
        freeFrom_ = freeTo_ = from;
    } else if (from - freeFrom_ > 4 * kMaxFreeFormatBytes) {
        // A search may start again up to a frame back; older headers go.
        freeFrom_ = from - kMaxFreeFormatBytes;
        for (auto& list : freeHeaders_) list.erase(list.begin(), std::lower_bound(list.begin(), list.end(), freeFrom_));
    }
    const int wanted = FreeFormatKind(0xFFE00000u | uint32_t(like.version) << 19 | uint32_t(like.layer) << 17 |
                                      uint32_t(like.sampleRateIndex) << 10);
    const std::vector<int64_t>& listed = freeHeaders_[wanted];
    const auto it = std::lower_bound(listed.begin(), listed.end(), from);
    if (it != listed.end()) return *it < limit ? *it : -1;
    if (freeTo_ >= limit) return -1;
    f_.Seek(freeTo_);
    uint32_t w = 0;
    for (int i = 0; i < 3; ++i) w = w << 8 | f_.ReadByte();
    for (int64_t q = freeTo_; q < limit; ++q) {
        CheckCancel();
        w = w << 8 | f_.ReadByte();  // the header that starts at q
        const int kind = FreeFormatKind(w);
        if (kind < 0) continue;
        freeHeaders_[kind].push_back(q);
        if (kind == wanted && q >= from) {
            freeTo_ = q + 1;
            return q;
        }
    }
    freeTo_ = limit;
    return -1;
}

// 0 when the length cannot be told: a free-format frame with no next sync
// within reach. A free-format frame is never shorter than a frame at the
// lowest fixed rate, so the next sync is looked for from there on. Once the
// stream's first frame has given its length, every frame has that length and
// its padding, as its fixed bit rate wants: one that the end cuts is cut, and
// junk after one is junk.
int64_t Walker::LengthAt(int64_t pos, const Header& h) {
    const FrameShape& shape = FrameShapes[h.layerIndex];
    if (h.bitrateIndex != 0) return FrameLength(shape, BitrateOf(h), SampleRateOf(h), h.padding);
    const int64_t pad = int64_t{h.padding} * shape.slotBytes;
    if (freeLength_ > 0) return freeLength_ + pad;
    const int64_t shortest = FrameLength(shape, BitrateTable[1][h.layerIndex], SampleRateOf(h), 0);
    const int64_t limit = pos + kMaxFreeFormatBytes;
    const int64_t next = FindSync(pos + shortest, limit, h);
    if (next >= 0) {
        freeLength_ = next - pos - pad;
        return next - pos;
    }
    return limit >= end_ ? end_ - pos : 0;
}

// The length of the frame that the walk meets at `pos`, or 0 when the
// header there is taken for junk. Where the last frame ends, a header of the
// stream is a frame, as a decoder takes it; one that disagrees with the
// stream must have a frame after it, since junk that starts with FF passes
// the header tests often enough; a free-format header in a stream of fixed
// rates is junk.
int64_t Walker::FrameAt(int64_t pos, const Header& h) {
    if ((h.bitrateIndex == 0) != (ref_.bitrateIndex == 0)) return 0;
    const int64_t length = LengthAt(pos, h);
    if (length <= 0 || (SameStream(h, ref_) && h.mode == ref_.mode)) return length;
    const int64_t next = pos + length;
    if (next == end_) return length;
    std::optional<Header> n = HeaderAt(next);
    return n && (SameStream(*n, ref_) || SameStream(*n, h)) ? length : 0;
}

// The next frame of the stream from `from` on and before `limit`, taken
// when it chains as the stream's start must, or when its header is the last
// frame's but for padding, private bit and mode extension (a frame with
// junk after it): a sync pattern inside junk is not enough. -1 when there is
// none.
int64_t Walker::Resync(int64_t from, int64_t limit) {
    for (int64_t q = from; q + 4 <= end_ && q < limit; ++q) {
        CheckCancel();
        ReportProgress(q);
        f_.Seek(q);
        f_.SkipToByte(0xFF);
        q = f_.Position();
        uint32_t w;
        if (q >= limit || !WordAt(q, w)) break;
        std::optional<Header> h = DecodeFrameHeader(w);
        if (!h || !SameStream(*h, ref_) || (h->bitrateIndex == 0) != (ref_.bitrateIndex == 0)) continue;
        const int64_t length = LengthAt(q, *h);
        if (length <= 0) continue;
        if (q + length < end_ && lastWord_ != 0 && ((w ^ lastWord_) & kSteadyBits) == 0) return q;
        if (Chains(q, *h)) return q;
    }
    return -1;
}

// The Xing, Info or VBRI header of the stream's first frame, and LAME's
// delay and padding after it.
void Walker::ProbeVbrFrame(int64_t pos, const Header& h, int64_t length) {
    const int64_t n = std::min({end_, pos + length, pos + static_cast<int64_t>(kVbrFrameBytes)}) - pos;
    uint8_t b[kVbrFrameBytes];
    if (h.layer != 1 || n <= 0 || !BytesAt(pos, b, static_cast<int32_t>(n))) return;
    const std::optional<VbrFrame> v = ReadVbrFrame(b, static_cast<size_t>(n), h);
    if (!v) return;
    vbrFrame_ = true;
    s_.vbrFrame = VbrFrameCounts{v->key, v->frames, v->bytes};
    if (v->lameOffset) {
        lame_ = true;
        delay_ = v->delay;
        padding_ = v->padding;
    }
}

void Walker::Count(const Header& h, int64_t length) {
    const FrameShape& shape = FrameShapes[h.layerIndex];
    int32_t kbps = BitrateOf(h);
    if (h.bitrateIndex == 0) {
        // Free format: the rate that gives this length, rounded.
        const int64_t slots = (freeLength_ > 0 ? freeLength_ : length) / shape.slotBytes;
        kbps = static_cast<int32_t>(RoundDiv(slots * SampleRateOf(h), shape.coefficient));
    }
    if (s_.frames == 0) {
        // FFmpeg writes its Info frame in plain stereo over a joint-stereo
        // stream: the frames are measured against the first audio frame.
        if (vbrFrame_) ref_ = h;
        s_.minKbps = s_.maxKbps = kbps;
    } else {
        s_.minKbps = std::min(s_.minKbps, kbps);
        s_.maxKbps = std::max(s_.maxKbps, kbps);
    }
    ++s_.frames;
    s_.samples += shape.samples;
    samplesByRate_[h.version][h.sampleRateIndex] += shape.samples;
    bytes_ += length;
    s_.streamBytes += length;
    if (h.version != ref_.version || h.layer != ref_.layer || h.sampleRateIndex != ref_.sampleRateIndex ||
        h.mode != ref_.mode)
        ++s_.mismatchedFrames;
}

// What lies between the last frame and the trailing tags, past an ID3v2
// tag that starts where the last frame ends or whose footer ends the audio,
// is junk at the end.
void Walker::FindTrailingJunk() {
    int64_t from = s_.walkEnd, to = s_.audioEnd;  // end_ is the audio's end here
    if (const int64_t next = Id3v2TagEnd(from); next >= 0) from = next;
    uint8_t b[10];
    if (to - from >= 20 && BytesAt(to - 10, b, 10) && Starts(b, "3DI") && b[3] == 4) {
        const int64_t start = to - 20 - Synchsafe(b + 6);
        if (start >= from) to = start;
    }
    s_.trailingJunkBytes = std::max<int64_t>(0, to - from);
    if (to > from) s_.trailingJunkOffset = from;
}

std::optional<StreamSummary> Walker::Run(const StreamOrigin& origin) {
    s_.shownHeaderOffset = origin.shownHeader;
    end_ = f_.Size();
    const int64_t searchFrom = AfterId3v2Tags();
    s_.audioEnd = end_ = AudioEndBeforeTrailingTags(f_, searchFrom);
    const int64_t start = FindStreamStart(searchFrom);
    if (start < 0) return std::nullopt;
    s_.streamOffset = start;
    s_.junkBeforeBytes = start - searchFrom;

    ref_ = *HeaderAt(start);

    // A frame is counted once the walk has gone past it: junk that looks
    // like a header of the stream may have been taken for one, and when
    // junk follows it, a frame of the stream that starts inside it shows
    // that it was junk too.
    // Its header word only: the header is decoded again when it is counted,
    // which costs less than copying it at every frame.
    struct Frame {
        int64_t pos = -1;
        int64_t length = 0;
        uint32_t word = 0;
    } pending;
    auto commit = [&] {
        if (pending.pos >= 0) {
            Count(*DecodeFrameHeader(pending.word), pending.length);
            SeeFrameAt(pending.pos);
            lastWord_ = pending.word;
        }
        pending.pos = -1;
    };
    auto junk = [&](int64_t from, int64_t to) {
        if (!s_.firstJunkOffset) s_.firstJunkOffset = from;
        s_.junkBytes += to - from;
    };
    int64_t pos = start;
    bool atFirst = true;
    while (pos + 4 <= end_) {
        CheckCancel();
        ReportProgress(pos);
        uint32_t word = 0;
        // Made in its place: assigned, it went through a copy on the stack
        // that cost more than the rest of the frame's work.
        const std::optional<Header> h = WordAt(pos, word) ? DecodeFrameHeader(word) : std::optional<Header>();
        const int64_t length = h ? FrameAt(pos, *h) : 0;
        if (length <= 0) {
            if (pending.pos >= 0) {
                const int64_t inside = Resync(pending.pos + 1, pos);
                if (inside >= 0) {
                    junk(pending.pos, inside);
                    pending.pos = -1;
                    pos = inside;
                    continue;
                }
                commit();
            }
            const int64_t next = Resync(pos + 1, end_);
            if (next < 0) break;  // no frame follows: the audio ends here
            junk(pos, next);
            pos = next;
            continue;
        }
        if (atFirst) {
            ProbeVbrFrame(pos, *h, length);
            atFirst = false;
            if (vbrFrame_) {
                SeeFrameAt(pos);
                s_.streamBytes += std::min(length, end_ - pos);
                pos += length;
                continue;
            }
        }
        commit();
        if (s_.frames == 0) s_.audioOffset = pos;
        if (pos + length > end_) {
            s_.truncatedLastFrame = true;
            Count(*h, end_ - pos);
            SeeFrameAt(pos);
            pos = end_;
            break;
        }
        pending = Frame{pos, length, word};
        pos += length;
    }
    commit();
    s_.walkEnd = std::min(pos, end_);
    if (s_.frames == 0) return std::nullopt;
    FindTrailingJunk();

    s_.layer = 4 - ref_.layer;
    s_.version = ref_.version;
    s_.sampleRate = SampleRateOf(ref_);
    s_.channels = ref_.mode == 3 ? 1 : 2;
    if (origin.expectedLayer != 0) s_.extensionLayer = 4 - origin.expectedLayer;
    int64_t units = 0;  // samples x 1000 x kRateLcm / rate, summed over the rates
    for (int32_t version : {0, 2, 3})
        for (int32_t index = 0; index < 3; ++index)
            units += samplesByRate_[version][index] * 1000 * (kRateLcm / SampleRateTable[index][version]);
    s_.durationMs = RoundDiv(units, kRateLcm);
    s_.seconds = static_cast<double>(units) / (1000.0 * kRateLcm);
    s_.avgKbps = static_cast<int32_t>(RoundDiv(bytes_ * 8 * kRateLcm, units));
    s_.bitrateMode = s_.minKbps == s_.maxKbps ? BitrateMode::Cbr : BitrateMode::Vbr;
    const int64_t trimmed = s_.samples - delay_ - padding_;
    const int64_t announced = s_.vbrFrame && s_.vbrFrame->frames ? *s_.vbrFrame->frames : s_.frames;
    if (lame_ && !s_.truncatedLastFrame && announced == s_.frames && trimmed >= 0)
        s_.gaplessDurationMs = RoundDiv(trimmed * 1000, SampleRateOf(ref_));
    return s_;
}

}  // namespace

StreamOrigin StreamOriginOf(const TForm1& form) {
    StreamOrigin o;
    // The extension's digit d gives the layer bits 8 - 2d, and the layer code 4 - d.
    if (form.ExpectedLayerBits >= 2 && form.ExpectedLayerBits <= 6) o.expectedLayer = form.ExpectedLayerBits / 2;
    o.shownHeader = form.ShownHeaderPosition;
    return o;
}

std::optional<StreamSummary> WalkStream(TInputFile& file, const StreamOrigin& origin, WalkControl control) {
    try {
        std::optional<StreamSummary> s = Walker(file, control).Run(origin);
        if (control.progressPercent) control.progressPercent->store(100, std::memory_order_relaxed);
        return s;
    } catch (const Cancelled&) {
        return std::nullopt;
    }
}

std::optional<StreamSummary> AnalyseStream(const std::string& path, const StreamOrigin& origin,
                                           const std::atomic<bool>* cancel, std::atomic<int>* progressPercent) {
    try {
        TInputFile file;
        file.Open(path);
        file.Advise(TInputFile::Access::Sequential);
        if (origin.expectedLayer == 0) {
            std::optional<StreamSummary> s = AsfStreamSummary(file);
            if (progressPercent) progressPercent->store(100, std::memory_order_relaxed);
            return s;
        }
        std::optional<StreamSummary> s = WalkStream(file, origin, WalkControl{cancel, progressPercent});
        if (s) s->extension = ExtensionOf(path);
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace sondeur
