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

// The ways Crc16Lame has, for their tests: by tables; by carry-less products
// of 16-byte blocks (PCLMULQDQ), four blocks at a time; by the same four to
// an instruction (VPCLMULQDQ with AVX-512), sixteen blocks at a time. It
// takes the fastest that the processor has; each gives the tables' CRC at
// every length, taking a slower way for what is too short for its own.
enum class Crc16Way { Tables, Carryless, WideCarryless };
bool Crc16WayAvailable(Crc16Way way);
uint16_t Crc16LameBy(Crc16Way way, const uint8_t* p, size_t n, uint16_t crc = 0);

// The folds' constants: x^k modulo x^16 + x^15 + x^2 + 1, its 16 bits
// reversed into the top of 64, for each k that they use.
uint64_t Crc16LameFoldConstant(int k);
inline constexpr int kCrc16FoldPowers[] = {127, 191, 255, 319, 383, 447, 511, 575, 2047, 2111};

}  // namespace sondeur
