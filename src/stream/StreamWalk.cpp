// The stream walk: frame after frame by their lengths from the stream's
// start to the trailing tags, and what it found summed up.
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
#include "stream/Walker.h"

namespace sondeur {

namespace walk {

// The length of the frame that the walk meets at `pos`, or 0 when the
// header there is taken for junk. Where the last frame ends, a header of the
// stream is a frame, as a decoder takes it; one that disagrees with the
// stream must have a frame after it, since junk that starts with FF passes
// the header tests often enough; a free-format header in a stream of fixed
// rates is junk.
int64_t Walker::FrameAt(int64_t pos, const Header& h) {
    if ((h.bitrateIndex == 0) != (ref_.bitrateIndex == 0)) return 0;
    const int64_t length = LengthAt(pos, h);
    if (length <= 0 || (SameStream(h, ref_) && SameChannels(h, ref_))) return length;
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
    s_.vbrFrame = VbrFrameCounts{v->key, pos, v->frames, v->bytes};
    if (v->lameOffset) {
        lame_ = true;
        delay_ = v->delay;
        padding_ = v->padding;
        // A tag that its own CRC vouches for vouches for its music CRC.
        if (v->musicCrc && v->tagCrcOk) {
            s_.musicCrc = MusicCrc{pos + static_cast<int64_t>(*v->lameOffset + kLameMusicCrcAt), *v->musicCrc, 0};
            musicFrom_ = musicAt_ = pos + length;
            musicEnd_ = pos + v->musicLength;
            foldMusic_ = true;
            f_.Keep(musicAt_);
        }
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
}

// What lies between the last frame and the trailing tags, past an ID3v2
// tag that starts where the last frame ends or whose footer ends the audio,
// is junk at the end.
void Walker::FindTrailingJunk() {
    int64_t from = s_.walkEnd, to = s_.audioEnd;  // end_ is the audio's end here
    if (const int64_t next = Id3v2TagEnd(from); next >= 0) {
        s_.trailingId3v2Offset = from;
        from = next;
    }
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
    s_.walkEnd = std::min(WalkFrames(start), end_);
    if (s_.frames == 0) return std::nullopt;
    FindTrailingJunk();
    CheckMusicCrc();
    ProbeApartVbrFrame();
    Summarise(origin);
    return s_;
}

// A frame is counted once the walk has gone past it: junk that looks like a
// header of the stream may have been taken for one, and when junk follows
// it, a frame of the stream that starts inside it shows that it was junk too.
void Walker::CommitPending() {
    if (pending_.pos >= 0) {
        // Used in its place, as in the walk: a copy of the header went
        // through the stack and cost more than the counting.
        const std::optional<Header> h = DecodeFrameHeader(pending_.word);
        Count(*h, pending_.length);
        CheckFrame(pending_.pos, pending_.word, *h, pending_.length);
        if (control_.frames) control_.frames->Frame(pending_.pos, pending_.length);
        SeeFrameAt(pending_.pos);
        lastWord_ = pending_.word;
        if (foldMusic_) {
            // The frames, junk left out, only grow: once past where LAME's tag
            // says the music ends, the CRC goes unchecked (CheckMusicCrc).
            const int64_t to = pending_.pos + pending_.length;
            if (to - s_.junkBytes > musicEnd_) foldMusic_ = false;
            else FoldMusicTo(to, false);
        }
    }
    pending_.pos = -1;
}

void Walker::Junk(int64_t from, int64_t to) {
    if (!s_.firstJunkOffset) s_.firstJunkOffset = from;
    s_.junkBytes += to - from;
    if (++junkRanges_ > kMaxJunkRanges) {
        junkRangesLost_ = true;
        foldMusic_ = false;
    }
    if (foldMusic_) {
        FoldMusicTo(from);
        musicAt_ = std::max(musicAt_, to);
        f_.Keep(musicAt_);
    }
}

// Follows the frames from `start`; where the walk stopped.
int64_t Walker::WalkFrames(int64_t start) {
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
            if (pending_.pos >= 0) {
                const int64_t inside = Resync(pending_.pos + 1, pos);
                if (inside >= 0) {
                    Junk(pending_.pos, inside);
                    pending_.pos = -1;
                    pos = inside;
                    continue;
                }
                CommitPending();
            }
            const int64_t next = Resync(pos + 1, end_);
            if (next < 0) break;  // no frame follows: the audio ends here
            Junk(pos, next);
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
        CommitPending();
        if (s_.frames == 0) s_.audioOffset = pos;
        if (pos + length > end_) {
            s_.truncatedLastFrame = true;
            s_.truncatedFrameOffset = pos;
            Count(*h, end_ - pos);
            CheckFrame(pos, word, *h, end_ - pos);
            if (control_.frames) control_.frames->Frame(pos, end_ - pos);
            SeeFrameAt(pos);
            return end_;
        }
        pending_ = Frame{pos, length, word};
        pos += length;
    }
    CommitPending();
    return pos;
}

// The stream's kind, duration and rates, from the frames counted.
void Walker::Summarise(const StreamOrigin& origin) {
    s_.layer = 4 - ref_.layer;
    s_.version = ref_.version;
    s_.sampleRate = SampleRateOf(ref_);
    s_.channels = ref_.mode == 3 ? 1 : 2;
    s_.freeFormat = ref_.bitrateIndex == 0;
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
    if (lame_ && !s_.truncatedLastFrame && announced == s_.frames && trimmed >= 0) {
        s_.gaplessDurationMs = RoundDiv(trimmed * 1000, SampleRateOf(ref_));
        s_.gaplessSamples = trimmed;
    }
}

}  // namespace walk

using walk::Cancelled;
using walk::Walker;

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
        return AnalyseStream(file, path, origin, cancel, progressPercent);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<StreamSummary> AnalyseStream(TInputFile& file, const std::string& path, const StreamOrigin& origin,
                                           const std::atomic<bool>* cancel, std::atomic<int>* progressPercent) {
    try {
        file.Advise(TInputFile::Access::Sequential);
        file.Seek(0);
        std::optional<StreamSummary> s;
        if (origin.expectedLayer == 0) {
            s = AsfStreamSummary(file);
            if (progressPercent) progressPercent->store(100, std::memory_order_relaxed);
        } else {
            s = WalkStream(file, origin, WalkControl{cancel, progressPercent});
            if (s) s->extension = ExtensionOf(path);
        }
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace sondeur
