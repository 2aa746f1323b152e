#include "mp3/FrameCrc.h"

#include "mp3/Crc16.h"

namespace sondeur {

namespace {

// Reads bits from the most significant, never past `n` bytes.
class Bits {
public:
    Bits(const uint8_t* p, size_t n) : p_(p), bits_(n * 8) {}
    bool Take(int count, uint32_t& v) {
        if (at_ + static_cast<size_t>(count) > bits_) return false;
        v = 0;
        for (int i = 0; i < count; ++i, ++at_) v = v << 1 | ((p_[at_ / 8] >> (7 - at_ % 8)) & 1);
        return true;
    }
    bool Skip(size_t count) {
        at_ += count;
        return at_ <= bits_;
    }
    size_t at() const { return at_; }

private:
    const uint8_t* p_;
    size_t bits_, at_ = 0;
};

// Layer II's allocation tables: how many subbands carry an allocation, and
// how many bits each allocation takes, by the bands where that changes.
struct AllocationTable {
    int subbands;
    int widths[4][2];  // {first subband, bits}, to the table's end
};

// By the kbit/s of one channel: 56 to 80, or more at 48 kHz; more at 44.1
// and 32 kHz (and free format); 32 or 48 at 48 and 44.1 kHz; at 32 kHz.
constexpr AllocationTable kMpeg1Wide = {27, {{0, 4}, {11, 3}, {23, 2}, {99, 0}}};
constexpr AllocationTable kMpeg1Wider = {30, {{0, 4}, {11, 3}, {23, 2}, {99, 0}}};
constexpr AllocationTable kMpeg1Narrow = {8, {{0, 4}, {2, 3}, {99, 0}, {99, 0}}};
constexpr AllocationTable kMpeg1Narrow32 = {12, {{0, 4}, {2, 3}, {99, 0}, {99, 0}}};
// MPEG-2 and 2.5, whatever the rate.
constexpr AllocationTable kLowSampleRates = {30, {{0, 4}, {4, 3}, {11, 2}, {99, 0}}};

int AllocationBits(const AllocationTable& t, int subband) {
    int bits = 0;
    for (const auto& w : t.widths)
        if (subband >= w[0]) bits = w[1];
    return bits;
}

// By the bit rate of one channel and the sample rate: free format takes the
// tables of the high rates, as do the rates that a channel may not have.
const AllocationTable& Layer2Table(const FrameHeaderFields& h) {
    if (h.version != 3) return kLowSampleRates;
    const int32_t channels = h.mode == 3 ? 1 : 2;
    const int32_t perChannel = BitrateOf(h) / channels;
    const int32_t rate = SampleRateOf(h);
    if (h.bitrateIndex != 0 && perChannel < 56) return rate == 32000 ? kMpeg1Narrow32 : kMpeg1Narrow;
    if (h.bitrateIndex != 0 && perChannel < 96) return kMpeg1Wide;
    return rate == 48000 ? kMpeg1Wide : kMpeg1Wider;
}

// The subbands coded for each channel apart: below the bound of joint stereo.
int Bound(const FrameHeaderFields& h, int subbands, uint32_t word) {
    if (h.mode != 1) return subbands;
    const int bound = 4 * (static_cast<int>(word >> 4 & 3) + 1);
    return bound < subbands ? bound : subbands;
}

// The bits of the protected part after the CRC field, or nothing when the
// bytes end first.
std::optional<size_t> ProtectedBits(const uint8_t* p, size_t n, const FrameHeaderFields& h, uint32_t word) {
    const int channels = h.mode == 3 ? 1 : 2;
    if (h.layer == 1) return size_t{h.version == 3 ? (channels == 1 ? 17u : 32u) : (channels == 1 ? 9u : 17u)} * 8;
    if (h.layer == 3) {
        const int bound = Bound(h, 32, word);
        return size_t(4 * (bound * channels + (32 - bound)));
    }
    const AllocationTable& t = Layer2Table(h);
    const int bound = Bound(h, t.subbands, word);
    Bits bits(p, n);
    uint32_t allocation[2][32] = {};
    for (int sb = 0; sb < t.subbands; ++sb) {
        const int width = AllocationBits(t, sb);
        for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch)
            if (!bits.Take(width, allocation[ch][sb])) return std::nullopt;
        if (sb >= bound && channels == 2) allocation[1][sb] = allocation[0][sb];
    }
    size_t selection = 0;  // two bits of scale-factor selection per band that carries samples
    for (int sb = 0; sb < t.subbands; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (allocation[ch][sb] != 0) selection += 2;
    if (!bits.Skip(selection)) return std::nullopt;
    return bits.at();
}

}  // namespace

std::optional<uint16_t> ComputeFrameCrc(const uint8_t* frame, size_t n, const FrameHeaderFields& h) {
    if (n < 6) return std::nullopt;
    const uint32_t word = uint32_t{frame[0]} << 24 | frame[1] << 16 | frame[2] << 8 | frame[3];
    const std::optional<size_t> bits = ProtectedBits(frame + 6, n - 6, h, word);
    if (!bits || 6 + (*bits + 7) / 8 > n) return std::nullopt;
    const uint16_t crc = Crc16Bits(frame + 2, 16, 0xFFFF);
    return Crc16Bits(frame + 6, *bits, crc);
}

}  // namespace sondeur
