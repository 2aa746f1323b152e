// The CRC-16 of a protected frame: over the header's last two bytes and the
// bits after the CRC field that each layer protects (Layer III its side
// information, Layer II its bit allocation and scale-factor selection,
// Layer I its bit allocation).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "mp3/FrameHeader.h"

namespace sondeur {

// The bytes from the frame's start that the check may need: the header, the
// CRC field and the longest protected part (Layer II, 30 subbands of two
// channels).
constexpr size_t kFrameCrcBytes = 6 + 48;

// Whether the frame is protected: its protection bit is 0.
constexpr bool IsProtected(uint32_t word) { return (word >> 16 & 1) == 0; }

// The CRC that `n` bytes from a protected frame's start give, `h` its decoded
// header; nothing when they do not hold what it covers.
std::optional<uint16_t> ComputeFrameCrc(const uint8_t* frame, size_t n, const FrameHeaderFields& h);

// The CRC that the frame carries, after its header.
inline uint16_t StoredFrameCrc(const uint8_t* frame) { return static_cast<uint16_t>(frame[4] << 8 | frame[5]); }

}  // namespace sondeur
