// The stream walk: frame after frame by their lengths, from the first frame
// header to the trailing tags.
#include "stream/StreamWalk.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "asf/GuidCatalogue.h"
#include "mp3/VbrHeaders.h"
#include "io/ReadField.h"

namespace sondeur {

namespace {

// The least common multiple of the nine MPEG sample rates: durations are
// summed in 1/(1000 x kRateLcm) s, exactly, whatever rates the frames have.
constexpr int64_t kRateLcm = 14112000;

// A free-format frame ends at the next sync. Real ones stay far below this
// (frames of the fixed rates top out under 3 KB); the bound keeps a search
// through hostile data short.
constexpr int64_t kMaxFreeFormatBytes = 1 << 14;

// Lyrics3 v1 holds at most 5100 bytes between its two keys.
constexpr int64_t kLyrics3v1Span = 5100 + 11 + 9;

// How often a walk tells how far it is.
constexpr int64_t kProgressStep = 4 << 20;

struct Cancelled {};

struct Header {
    int32_t version = 0, layer = 0, bitrateIndex = 0, sampleRateIndex = 0, padding = 0, mode = 0;
    int32_t layerIndex = 0, bitrate = 0, sampleRate = 0;
};

// A frame header: the sync, and none of the reserved version, layer,
// bitrate index or sample-rate index.
std::optional<Header> Decode(uint32_t w) {
    if ((w & 0xFFE00000u) != 0xFFE00000u) return std::nullopt;
    Header h;
    h.version = static_cast<int32_t>((w >> 19) & 3);
    h.layer = static_cast<int32_t>((w >> 17) & 3);
    h.bitrateIndex = static_cast<int32_t>((w >> 12) & 15);
    h.sampleRateIndex = static_cast<int32_t>((w >> 10) & 3);
    h.padding = static_cast<int32_t>((w >> 9) & 1);
    h.mode = static_cast<int32_t>((w >> 6) & 3);
    if (h.version == 1 || h.layer == 0 || h.bitrateIndex == 15 || h.sampleRateIndex == 3) return std::nullopt;
    h.layerIndex = LayerIndexOf(h.version, h.layer);
    h.bitrate = BitrateTable[h.bitrateIndex][h.layerIndex];
    h.sampleRate = SampleRateTable[h.sampleRateIndex][h.version];
    return h;
}

// Frames of one stream: what a decoder cannot switch between.
bool SameStream(const Header& a, const Header& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRateIndex == b.sampleRateIndex;
}

int64_t RoundDiv(int64_t a, int64_t b) { return (2 * a + b) / (2 * b); }

bool Starts(const uint8_t* bytes, const char* key) { return std::memcmp(bytes, key, std::strlen(key)) == 0; }

class Walker {
public:
    Walker(TInputFile& file, WalkControl control) : f_(file), control_(control) {}

    std::optional<StreamSummary> Run(int64_t start);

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
        return Decode(w);
    }

    int64_t FindAudioEnd(int64_t start);
    int64_t FindSync(int64_t from, int64_t limit, const Header& like);
    int64_t LengthAt(int64_t pos, const Header& h);
    int64_t FrameAt(int64_t pos, const Header& h);
    int64_t Resync(int64_t from, int64_t limit);
    void ProbeVbrFrame(int64_t pos, const Header& h, int64_t length);
    void Count(const Header& h, int64_t length);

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
    bool vbrFrame_ = false;
    bool lame_ = false;
    int32_t delay_ = 0, padding_ = 0;
    int64_t vbrFrameCount_ = -1;
    uint32_t lastWord_ = 0;  // the header of the last frame counted
};

// The ID3v1 tag is last; an APE tag and a Lyrics3 tag may stand before it,
// in either order.
int64_t Walker::FindAudioEnd(int64_t start) {
    int64_t end = f_.Size();
    bool id3 = false, ape = false, lyrics = false;
    for (int round = 0; round < 3; ++round) {
        end_ = end;  // BytesAt reads below the current end only
        uint8_t b[32];
        if (!id3 && end - start >= 128 && BytesAt(end - 128, b, 3) && Starts(b, "TAG")) {
            end -= 128;
            id3 = true;
            continue;
        }
        if (!ape && end - start >= 32 && BytesAt(end - 32, b, 32) && Starts(b, "APETAGEX")) {
            const int64_t size = b[12] | b[13] << 8 | b[14] << 16 | int64_t{b[15]} << 24;
            const bool hasHeader = (b[23] & 0x80) != 0;
            const int64_t length = size + (hasHeader ? 32 : 0);
            if (length >= 32 && length <= end - start) {
                end -= length;
                ape = true;
                continue;
            }
        }
        if (!lyrics && end - start >= 15 && BytesAt(end - 15, b, 15) && Starts(b + 6, "LYRICS200")) {
            int64_t size = 0;
            bool digits = true;
            for (int i = 0; i < 6; ++i) {
                digits = digits && b[i] >= '0' && b[i] <= '9';
                size = size * 10 + (b[i] - '0');
            }
            const int64_t length = size + 15;
            uint8_t key[11];
            if (digits && length <= end - start && BytesAt(end - length, key, 11) && Starts(key, "LYRICSBEGIN")) {
                end -= length;
                lyrics = true;
                continue;
            }
        }
        if (!lyrics && end - start >= 20 && BytesAt(end - 9, b, 9) && Starts(b, "LYRICSEND")) {
            const int64_t from = std::max(start, end - kLyrics3v1Span);
            std::vector<uint8_t> span(static_cast<size_t>(end - from));
            BytesAt(from, span.data(), static_cast<int32_t>(span.size()));
            static const char kBegin[] = "LYRICSBEGIN";
            auto it = std::find_end(span.begin(), span.end(), kBegin, kBegin + 11);
            if (it != span.end()) {
                end = from + (it - span.begin());
                lyrics = true;
                continue;
            }
        }
        break;
    }
    end_ = end;
    return end;
}

// The next header from `from` on, before `limit`, of the same stream as
// `like` and with its bitrate index; -1 when there is none.
int64_t Walker::FindSync(int64_t from, int64_t limit, const Header& like) {
    limit = std::min(limit, end_ - 3);
    for (int64_t q = from; q < limit; ++q) {
        CheckCancel();
        f_.Seek(q);
        f_.SkipToByte(0xFF);
        q = f_.Position();
        if (q >= limit) break;
        std::optional<Header> h = HeaderAt(q);
        if (h && SameStream(*h, like) && h->bitrateIndex == like.bitrateIndex) return q;
    }
    return -1;
}

// 0 when the length cannot be told: a free-format frame with no next sync
// within reach.
int64_t Walker::LengthAt(int64_t pos, const Header& h) {
    const FrameShape& shape = FrameShapes[h.layerIndex];
    if (h.bitrateIndex != 0) return FrameLength(shape, h.bitrate, h.sampleRate, h.padding);
    const int64_t pad = int64_t{h.padding} * shape.slotBytes;
    if (freeLength_ > 0) {
        const int64_t next = pos + freeLength_ + pad;
        if (next == end_) return next - pos;
        std::optional<Header> n = HeaderAt(next);
        if (n && SameStream(*n, h) && n->bitrateIndex == 0) return next - pos;
    }
    const int64_t limit = pos + kMaxFreeFormatBytes;
    const int64_t next = FindSync(pos + 4, limit, h);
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
// only when the frame after it starts where its length says (or the audio
// ends there), or when its header is the last frame's but for padding,
// private bit and mode extension (a frame with junk after it): a sync
// pattern inside junk is not enough. -1 when there is none.
int64_t Walker::Resync(int64_t from, int64_t limit) {
    constexpr uint32_t kSteadyBits = 0xFFFFFCCFu;
    for (int64_t q = from; q + 4 <= end_ && q < limit; ++q) {
        CheckCancel();
        f_.Seek(q);
        f_.SkipToByte(0xFF);
        q = f_.Position();
        uint32_t w;
        if (q >= limit || !WordAt(q, w)) break;
        std::optional<Header> h = Decode(w);
        if (!h || !SameStream(*h, ref_) || (h->bitrateIndex == 0) != (ref_.bitrateIndex == 0)) continue;
        const int64_t length = LengthAt(q, *h);
        if (length <= 0) continue;
        const int64_t next = q + length;
        if (next == end_) return q;
        if (next < end_ && lastWord_ != 0 && ((w ^ lastWord_) & kSteadyBits) == 0) return q;
        std::optional<Header> n = HeaderAt(next);
        if (n && SameStream(*n, ref_)) return q;
    }
    return -1;
}

// The Xing or Info header stands after the side information, the VBRI
// header 32 bytes after the header, both in Layer III only. LAME's header
// follows the Xing fields that the flags announce.
void Walker::ProbeVbrFrame(int64_t pos, const Header& h, int64_t length) {
    if (h.layer != 1) return;
    const int64_t frameEnd = std::min(end_, pos + length);
    auto bytesIn = [&](int64_t at, uint8_t* dst, int32_t n) { return at + n <= frameEnd && BytesAt(at, dst, n); };
    const bool mono = h.mode == 3;
    const int64_t xing = pos + (h.version == 3 ? (mono ? 21 : 36) : (mono ? 13 : 21));
    uint8_t b[24];
    if (bytesIn(xing, b, 8) && (Starts(b, "Xing") || Starts(b, "Info"))) {
        vbrFrame_ = true;
        const uint32_t flags = b[7];
        int64_t at = xing + 8;
        if (flags & 1) {
            if (bytesIn(at, b, 4)) vbrFrameCount_ = int64_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3];
            at += 4;
        }
        if (flags & 2) at += 4;
        if (flags & 4) at += 100;
        if (flags & 8) at += 4;
        // The encoder's version string, then at +21 the 12-bit delay and
        // the 12-bit padding. FFmpeg writes its own name there.
        if (bytesIn(at, b, 24) && (Starts(b, "LAME") || Starts(b, "Lavc") || Starts(b, "Lavf"))) {
            lame_ = true;
            delay_ = b[21] << 4 | b[22] >> 4;
            padding_ = (b[22] & 0x0F) << 8 | b[23];
        }
        return;
    }
    if (bytesIn(pos + 36, b, 4) && Starts(b, "VBRI")) vbrFrame_ = true;
}

void Walker::Count(const Header& h, int64_t length) {
    const FrameShape& shape = FrameShapes[h.layerIndex];
    int32_t kbps = h.bitrate;
    if (h.bitrateIndex == 0) {
        // Free format: the rate that gives this length, rounded.
        const int64_t slots = (freeLength_ > 0 ? freeLength_ : length) / shape.slotBytes;
        kbps = static_cast<int32_t>(RoundDiv(slots * h.sampleRate, shape.coefficient));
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
    if (h.version != ref_.version || h.layer != ref_.layer || h.sampleRateIndex != ref_.sampleRateIndex ||
        h.mode != ref_.mode)
        ++s_.mismatchedFrames;
}

std::optional<StreamSummary> Walker::Run(int64_t start) {
    if (start < 0 || start + 4 > f_.Size()) return std::nullopt;
    s_.audioEnd = FindAudioEnd(start);

    std::optional<Header> h = HeaderAt(start);
    if (!h) return std::nullopt;
    ref_ = *h;
    s_.streamOffset = start;

    // A frame is counted once the walk has gone past it: junk that looks
    // like a header of the stream may have been taken for one, and when
    // junk follows it, a frame of the stream that starts inside it shows
    // that it was junk too.
    struct Frame {
        int64_t pos = -1;
        Header h;
        int64_t length = 0;
        uint32_t word = 0;
    } pending;
    auto commit = [&] {
        if (pending.pos >= 0) {
            Count(pending.h, pending.length);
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
        h = WordAt(pos, word) ? Decode(word) : std::nullopt;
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
                pos += length;
                continue;
            }
        }
        commit();
        if (s_.frames == 0) s_.audioOffset = pos;
        if (pos + length > end_) {
            s_.truncatedLastFrame = true;
            Count(*h, end_ - pos);
            pos = end_;
            break;
        }
        pending = Frame{pos, *h, length, word};
        pos += length;
    }
    commit();
    s_.walkEnd = std::min(pos, end_);
    if (s_.frames == 0) return std::nullopt;

    int64_t units = 0;  // samples x 1000 x kRateLcm / rate, summed over the rates
    for (int32_t version : {0, 2, 3})
        for (int32_t index = 0; index < 3; ++index)
            units += samplesByRate_[version][index] * 1000 * (kRateLcm / SampleRateTable[index][version]);
    s_.durationMs = RoundDiv(units, kRateLcm);
    s_.avgKbps = static_cast<int32_t>(RoundDiv(bytes_ * 8 * kRateLcm, units));
    s_.bitrateMode = s_.minKbps == s_.maxKbps ? BitrateMode::Cbr : BitrateMode::Vbr;
    const int64_t trimmed = s_.samples - delay_ - padding_;
    if (lame_ && !s_.truncatedLastFrame && (vbrFrameCount_ < 0 || vbrFrameCount_ == s_.frames) && trimmed >= 0)
        s_.gaplessDurationMs = RoundDiv(trimmed * 1000, ref_.sampleRate);
    return s_;
}

std::string Grouped(int64_t n) {
    const std::string digits = IntToStr(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::string Counted(int64_t n, const char* one, const char* many) { return Grouped(n) + (n == 1 ? one : many); }

// A 64-bit little-endian number, as two halves of the one reader of numbers.
int64_t ReadNumber64(TInputFile& file) {
    const uint32_t low = static_cast<uint32_t>(ReadNumber(file, 4, fmHexRev));
    const uint32_t high = static_cast<uint32_t>(ReadNumber(file, 4, fmHexRev));
    return static_cast<int64_t>(uint64_t{high} << 32 | low);
}

// The play duration (100-ns units) and the preroll (milliseconds) of the
// File Properties object, found on the chain of objects as the analysis
// walks it: the header's objects and the top-level ones after it.
struct AsfPlayTimes {
    int64_t play = 0, preroll = 0;
};

std::optional<AsfPlayTimes> ReadAsfPlayTimes(TInputFile& file) {
    constexpr int64_t kObjectHeader = 24, kFilePropertiesSize = 104;
    if (file.Size() < 30 || ReadField(file, 16, fmHex) != AsfHeaderObjectGuid) return std::nullopt;
    std::optional<AsfPlayTimes> times;
    for (int64_t pos = 30; pos + kObjectHeader <= file.Size();) {
        file.Seek(pos);
        const std::string guid = ReadField(file, 16, fmHex);
        const int64_t size = ReadNumber64(file);
        if (size < kObjectHeader || size > file.Size() - pos) break;
        if (guid == AsfFilePropertiesGuid && size >= kFilePropertiesSize) {
            file.Skip(16 + 8 + 8 + 8);  // file ID, file size, creation date, packet count
            AsfPlayTimes t;
            t.play = ReadNumber64(file);
            file.Skip(8);  // send duration
            t.preroll = ReadNumber64(file);
            times = t;
        }
        pos += size;
    }
    return times;
}

// Negative counts (64-bit two's complement) and a preroll longer than the
// play give nothing.
std::optional<StreamSummary> AsfDuration(const AsfPlayTimes& t) {
    const int64_t play = t.play, preroll = t.preroll;
    if (play < 0 || preroll < 0) return std::nullopt;
    const int64_t playMs = play / 10000 + (play % 10000 >= 5000 ? 1 : 0);
    if (preroll > playMs) return std::nullopt;
    StreamSummary s;
    s.frameCounted = false;
    s.durationMs = playMs - preroll;
    return s;
}

}  // namespace

StreamOrigin StreamOriginOf(const TForm1& form) {
    StreamOrigin o;
    // The extension's digit d gives the layer bits 8 - 2d, and the layer code 4 - d.
    if (form.ExpectedLayerBits >= 2 && form.ExpectedLayerBits <= 6) o.expectedLayer = form.ExpectedLayerBits / 2;
    o.shownHeader = form.ShownHeaderPosition;
    return o;
}

std::optional<StreamSummary> WalkStream(TInputFile& file, int64_t start, WalkControl control) {
    try {
        std::optional<StreamSummary> s = Walker(file, control).Run(start);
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
        if (origin.expectedLayer == 0) {
            const std::optional<AsfPlayTimes> times = ReadAsfPlayTimes(file);
            return times ? AsfDuration(*times) : std::nullopt;
        }
        if (!origin.shownHeader) return std::nullopt;
        return WalkStream(file, *origin.shownHeader, WalkControl{cancel, progressPercent});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string FormatMilliseconds(int64_t ms) {
    const int64_t h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, frac = ms % 1000;
    std::string out;
    if (h > 0) out += IntToStr(h) + " h ";
    if (h > 0 || m > 0) out += IntToStr(m) + " min ";
    std::string f = IntToStr(frac);
    out += IntToStr(s) + "," + std::string(3 - f.size(), '0') + f + " s";
    return out;
}

std::string StreamStatusLine(const std::optional<StreamSummary>& summary) {
    if (!summary) return "Durée exacte : aucun flux audio trouvé";
    const StreamSummary& s = *summary;
    std::string line = "Durée exacte : " + FormatMilliseconds(s.durationMs);
    if (s.gaplessDurationMs)
        line += " (sans délai ni remplissage de l'encodeur : " + FormatMilliseconds(*s.gaplessDurationMs) + ")";
    if (!s.frameCounted) return line;
    line += " · " + Counted(s.frames, " trame", " trames");
    if (s.bitrateMode == BitrateMode::Cbr)
        line += " · CBR " + IntToStr(s.minKbps) + " kbit/s";
    else
        line += " · VBR " + IntToStr(s.minKbps) + "–" + IntToStr(s.maxKbps) + " kbit/s (moy. " +
                IntToStr(s.avgKbps) + ")";
    bool sound = true;
    if (s.mismatchedFrames > 0) {
        line += " · " + Counted(s.mismatchedFrames, " trame discordante", " trames discordantes");
        sound = false;
    }
    if (s.junkBytes > 0) {
        line += " · " + Counted(s.junkBytes, " octet parasite", " octets parasites") + " à 0x" +
                IntToHex(s.firstJunkOffset.value_or(0), 1);
        sound = false;
    }
    if (s.truncatedLastFrame) {
        line += " · dernière trame tronquée";
        sound = false;
    }
    if (sound) line += " · flux sain";
    return line;
}

}  // namespace sondeur
