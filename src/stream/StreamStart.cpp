// Where the stream starts: past the ID3v2 tags, the first header whose
// frames chain, and among free-format starts the one that reaches furthest.
#include "stream/Walker.h"

#include <algorithm>

namespace sondeur::walk {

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
// the audio: a short stream followed by junk; or a frame right after the
// tags (or at the file's start) that the end cuts: a stream cut short in
// its first frame.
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
    if (shortStream < 0 && CutFirstFrameAt(from)) return from;
    return shortStream;
}

bool Walker::CutFirstFrameAt(int64_t pos) {
    const std::optional<Header> h = HeaderAt(pos);
    return h && h->bitrateIndex != 0 && pos + LengthAt(pos, *h) > end_;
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

}  // namespace sondeur::walk
