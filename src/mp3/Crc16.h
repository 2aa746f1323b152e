// The two CRC-16 of an MPEG file: the frames' own (over a frame's header and
// side information) and the one LAME writes over its tag and over the music.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sondeur {

// Polynomial 0x8005, bits from the most significant, from `crc` (the frames
// start from 0xFFFF): over the first `bits` bits of `p`.
uint16_t Crc16Bits(const uint8_t* p, size_t bits, uint16_t crc);

// Polynomial 0x8005 reflected, from `crc` (0 to begin), as LAME computes it:
// chained over the pieces of a long run of bytes.
uint16_t Crc16Lame(const uint8_t* p, size_t n, uint16_t crc = 0);
// The same by tables alone, whatever the processor: what the fast path is held to.
uint16_t Crc16LameBytewise(const uint8_t* p, size_t n, uint16_t crc = 0);

}  // namespace sondeur
