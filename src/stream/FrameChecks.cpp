// What the walk checks in each frame it counts, and the music CRC of LAME's
// tag over the frames after its own.
#include <algorithm>
#include <memory>

#include "mp3/Crc16.h"
#include "mp3/FrameCrc.h"
#include "mp3/VbrFrame.h"
#include "mp3/VbrHeaders.h"
#include "stream/Walker.h"

namespace sondeur::walk {

namespace {

// Bytes of the music read apart at a time for its CRC.
constexpr int32_t kMusicChunk = 1 << 16;
// The frames' bytes wait to be folded into the music CRC until there are
// this many: the fold costs less over long runs. The reader keeps them with
// the frame being walked (TInputFile::kKeptBytes).
constexpr int64_t kMusicBatch = 1 << 14;

bool IsVbrKey(uint32_t key, bool vbri) {
    return vbri ? key == 0x56425249u /* VBRI */ : key == 0x58696E67u /* Xing */ || key == 0x496E666Fu /* Info */;
}

}  // namespace

// After the frame is counted: the first counted frame is the reference.
void Walker::CheckFrame(int64_t pos, uint32_t word, const Header& h, int64_t length) {
    if (!SameStream(h, ref_) || !SameChannels(h, ref_)) {
        if (s_.mismatchedFrames++ == 0) s_.firstMismatchOffset = pos;
    }
    if ((word & 3) == 2) s_.reservedEmphasis.Add(pos);
    const bool isProtected = IsProtected(word);
    if (s_.frames == 1)
        firstProtected_ = isProtected;
    else if (isProtected != firstProtected_)
        s_.protectionSwitches.Add(pos);
    if (isProtected) CheckCrc(pos, h, length);
    if (h.layer == 1 && !s_.laterVbrFrame) LookForVbrHeader(pos, h, length);
}

// A frame too short for what its CRC covers is left unchecked: it is cut
// or junk, and said so elsewhere.
void Walker::CheckCrc(int64_t pos, const Header& h, int64_t length) {
    uint8_t b[kFrameCrcBytes];
    const int64_t n = std::min<int64_t>({static_cast<int64_t>(kFrameCrcBytes), length, end_ - pos});
    if (n < 6 || !BytesAt(pos, b, static_cast<int32_t>(n))) return;
    const std::optional<uint16_t> crc = ComputeFrameCrc(b, static_cast<size_t>(n), h);
    if (crc && *crc != StoredFrameCrc(b)) s_.crcFailures.Add(pos + 4);
}

// A Xing, Info or VBRI key where the first frame would carry it: a second
// file's first frame, or a header written twice.
void Walker::LookForVbrHeader(int64_t pos, const Header& h, int64_t length) {
    const int64_t xing = static_cast<int64_t>(XingOffset(h)), vbri = static_cast<int64_t>(kVbriOffset);
    uint32_t key = 0;
    const bool found = (xing + 4 <= length && WordAt(pos + xing, key) && IsVbrKey(key, false)) ||
                       (vbri + 4 <= length && WordAt(pos + vbri, key) && IsVbrKey(key, true));
    if (!found) return;
    uint8_t b[kVbrFrameBytes];
    const int64_t n = std::min({length, end_ - pos, static_cast<int64_t>(kVbrFrameBytes)});
    if (!BytesAt(pos, b, static_cast<int32_t>(n))) return;
    if (const std::optional<VbrFrame> v = ReadVbrFrame(b, static_cast<size_t>(n), h))
        s_.laterVbrFrame = VbrFrameCounts{v->key, pos, v->frames, v->bytes};
}

// The VBR header of the frame shown, when the walk left that frame out of
// the stream: its counts are compared with the stream's all the same.
void Walker::ProbeApartVbrFrame() {
    if (!s_.shownHeaderOffset || s_.shownHeaderInStream) return;
    const int64_t pos = *s_.shownHeaderOffset;
    const std::optional<Header> h = HeaderAt(pos);
    if (!h || h->layer != 1 || h->bitrateIndex == 0) return;
    uint8_t b[kVbrFrameBytes];
    const int64_t length = FrameLength(FrameShapes[h->layerIndex], BitrateOf(*h), SampleRateOf(*h), h->padding);
    const int64_t n = std::min({length, end_ - pos, static_cast<int64_t>(kVbrFrameBytes)});
    if (n <= 0 || !BytesAt(pos, b, static_cast<int32_t>(n))) return;
    if (const std::optional<VbrFrame> v = ReadVbrFrame(b, static_cast<size_t>(n), *h))
        s_.apartVbrFrame = VbrFrameCounts{v->key, pos, v->frames, v->bytes};
}

// Over the frames from the one after LAME's to the last, the junk between
// them left out, when they end where LAME's tag says: a stream cut short or
// grown says so in the counts of its VBR header, and a cut frame says itself
// what it lost; nor of a stream with junk in too many places.
void Walker::CheckMusicCrc() {
    if (!s_.musicCrc) return;
    const int64_t junk = std::min(s_.junkBytes, s_.walkEnd);
    if (s_.truncatedLastFrame || musicFrom_ > s_.walkEnd || junkRangesLost_ || musicEnd_ != s_.walkEnd - junk) {
        s_.musicCrc.reset();
        return;
    }
    FoldMusicTo(s_.walkEnd);
    s_.musicCrc->computed = musicCrc_;
}

// The bytes from musicAt_ to `to` into the music CRC, `now` or once there
// are enough of them: from the reader's buffer while it holds them, else
// read apart, so that the walk's reads go on as they were.
void Walker::FoldMusicTo(int64_t to, bool now) {
    to = std::min(to, end_);
    if (!now && to - musicAt_ < kMusicBatch) return;
    while (musicAt_ < to) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(kMusicChunk, to - musicAt_));
        const uint8_t* p = f_.Buffered(musicAt_, n);
        if (!p) {
            // Left unset: every byte is read before it is used.
            if (!musicBytes_) musicBytes_ = std::make_unique_for_overwrite<uint8_t[]>(kMusicChunk);
            f_.ReadApart(musicAt_, musicBytes_.get(), n);
            p = musicBytes_.get();
        }
        musicCrc_ = Crc16Lame(p, static_cast<size_t>(n), musicCrc_);
        musicAt_ += n;
    }
    f_.Keep(musicAt_);
}

}  // namespace sondeur::walk
