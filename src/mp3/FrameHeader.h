// The first MPEG audio frame header: its tables and the fields that the VBR
// header reader and the duration estimates take over.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sondeur {

// Indexed by the layer index: MPEG-1 Layers III, II, I, then MPEG-2/2.5.
extern const std::array<std::string_view, 6> LayerNames;
// Indexed by the channel mode of the header.
extern const std::array<std::string_view, 4> ChannelModeNames;
// kbit/s by bitrate index (rows) and layer index (columns); rows 0 (free
// format) and 15 (forbidden) are zero.
extern const std::array<std::array<int32_t, 6>, 16> BitrateTable;
// Hz by sample-rate index (rows) and version code (columns).
extern const std::array<std::array<int32_t, 4>, 4> SampleRateTable;

enum class VbrTagKind { None, Xing, Vbri };

// The 32-bit window h0 h1 h2 h3 passes the search's five tests for the given
// layer bits (h1 AND 06).
constexpr bool IsFrameHeader(uint32_t window, uint32_t layerBits) {
    return (window & 0xFFE00000u) == 0xFFE00000u     // frame sync
           && (window & 0x0000F000u) != 0x0000F000u  // bitrate index 15
           && (window & 0x00000A00u) != 0x00000A00u  // 0A, not 0C: padded at rate index 2 or 3
           && ((window >> 16) & 0x06u) == layerBits;
}

// li from the version code (0, 2 or 3) and the layer code (1 to 3).
constexpr int32_t LayerIndexOf(int32_t version, int32_t layer) { return version == 3 ? layer - 1 : layer + 2; }

struct FrameHeaderFields {
    int64_t position = 0;     // hp
    int32_t version = 0;      // tb: 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    int32_t layer = 0;        // tc: 1 Layer III, 2 Layer II, 3 Layer I
    int32_t bitrateIndex = 0;
    int32_t sampleRateIndex = 0;
    int32_t padding = 0;
    int32_t mode = 0;         // the channel mode
    int32_t layerIndex = 0;   // li
    VbrTagKind tagKind = VbrTagKind::None;
};

// The fields of the header word h0 h1 h2 h3 as they stand, reserved values
// included; li is left at 0.
constexpr FrameHeaderFields SplitFrameHeader(uint32_t word) {
    FrameHeaderFields h;
    h.version = static_cast<int32_t>((word >> 19) & 3);
    h.layer = static_cast<int32_t>((word >> 17) & 3);
    h.bitrateIndex = static_cast<int32_t>((word >> 12) & 15);
    h.sampleRateIndex = static_cast<int32_t>((word >> 10) & 3);
    h.padding = static_cast<int32_t>((word >> 9) & 1);
    h.mode = static_cast<int32_t>((word >> 6) & 3);
    return h;
}

// A header that a decoder takes: the frame sync, and none of the reserved
// version, layer, bitrate index or sample-rate index; li filled in.
constexpr std::optional<FrameHeaderFields> DecodeFrameHeader(uint32_t word) {
    if ((word & 0xFFE00000u) != 0xFFE00000u) return std::nullopt;
    FrameHeaderFields h = SplitFrameHeader(word);
    if (h.version == 1 || h.layer == 0 || h.bitrateIndex == 15 || h.sampleRateIndex == 3) return std::nullopt;
    h.layerIndex = LayerIndexOf(h.version, h.layer);
    return h;
}

// "MPEG-1 Layer III", "MPEG-2.5 Layer II"...: the version code (0, 2 or 3)
// and the layer code (1 Layer III to 3 Layer I) of a decoded header.
std::string StreamFormatName(int32_t version, int32_t layer);

// kbit/s (0 in free format) and Hz of a decoded header.
inline int32_t BitrateOf(const FrameHeaderFields& h) { return BitrateTable[h.bitrateIndex][h.layerIndex]; }
inline int32_t SampleRateOf(const FrameHeaderFields& h) { return SampleRateTable[h.sampleRateIndex][h.version]; }

}  // namespace sondeur
