// The lengths of the frames: by their bit rate, or in free format by the
// next header of their kind.
#include "stream/Walker.h"

#include <algorithm>
#include <iterator>

#include "mp3/VbrHeaders.h"

namespace sondeur::walk {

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
    if (h.bitrateIndex != 0) {
        // Once per frame: a division, remembered by bitrate for the stream's kind.
        const int32_t kind = h.layerIndex << 4 | h.version << 2 | h.sampleRateIndex;
        if (kind != lengthsKind_) {
            lengthsKind_ = kind;
            std::fill(std::begin(lengths_), std::end(lengths_), -1);
        }
        int32_t& unpadded = lengths_[h.bitrateIndex & 15];
        if (unpadded < 0) unpadded = FrameLength(shape, BitrateOf(h), SampleRateOf(h), 0);
        return unpadded + int64_t{h.padding} * shape.slotBytes;
    }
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

}  // namespace sondeur::walk
