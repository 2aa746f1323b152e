#include "mp3/Crc16.h"

#include <array>

namespace sondeur {

namespace {

using Table = std::array<std::array<uint16_t, 256>, 8>;

// Eight bytes a step: the music CRC runs over every byte of a stream.
constexpr Table kLameTables = [] {
    Table t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        t[0][i] = static_cast<uint16_t>(crc);
    }
    for (size_t k = 1; k < 8; ++k)
        for (size_t i = 0; i < 256; ++i) t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}();

constexpr std::array<uint16_t, 256> kFrameTable = [] {
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 8;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1;
        t[i] = static_cast<uint16_t>(crc);
    }
    return t;
}();

}  // namespace

uint16_t Crc16Bits(const uint8_t* p, size_t bits, uint16_t crc) {
    size_t i = 0;
    for (; i < bits / 8; ++i) crc = static_cast<uint16_t>((crc << 8) ^ kFrameTable[(crc >> 8 ^ p[i]) & 0xFF]);
    for (size_t b = 0; b < bits % 8; ++b) {
        const bool in = (p[i] >> (7 - b)) & 1;
        const bool top = crc & 0x8000;
        crc = static_cast<uint16_t>(crc << 1);
        if (in != top) crc ^= 0x8005;
    }
    return crc;
}

uint16_t Crc16Lame(const uint8_t* p, size_t n, uint16_t crc) {
    const Table& t = kLameTables;
    uint32_t c = crc;
    for (; n >= 8; n -= 8, p += 8) {
        c ^= uint32_t{p[0]} | uint32_t{p[1]} << 8;
        c = t[7][c & 0xFF] ^ t[6][c >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n, ++p) c = (c >> 8) ^ t[0][(c ^ *p) & 0xFF];
    return static_cast<uint16_t>(c);
}

}  // namespace sondeur
