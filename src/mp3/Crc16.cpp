#include "mp3/Crc16.h"

#include "io/Processor.h"

#include <array>
#include <cstring>
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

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

namespace {

uint16_t Crc16LameTables(const uint8_t* p, size_t n, uint16_t crc) {
    const Table& t = kLameTables;
    uint32_t c = crc;
    for (; n >= 8; n -= 8, p += 8) {
        c ^= uint32_t{p[0]} | uint32_t{p[1]} << 8;
        c = t[7][c & 0xFF] ^ t[6][c >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n, ++p) c = (c >> 8) ^ t[0][(c ^ *p) & 0xFF];
    return static_cast<uint16_t>(c);
}

// x^k modulo x^16 + x^15 + x^2 + 1, its bits reversed into the top of 64: the
// form a carry-less product of bytes read as they lie (least significant
// bit first, as this CRC takes them) wants.
constexpr uint64_t ReflectedPowerOfX(int k) {
    uint32_t r = 1;
    for (int i = 0; i < k; ++i) {
        r <<= 1;
        if (r & 0x10000) r ^= 0x18005;
    }
    uint64_t out = 0;
    for (int d = 0; d < 16; ++d)
        if (r >> d & 1) out |= uint64_t{1} << (63 - d);
    return out;
}

#if defined(__GNUC__) && defined(__x86_64__)
// A block of 16 bytes read as they lie stands for a polynomial whose first
// byte is the highest; a product of two reflected halves lands one degree
// low, hence x^(n-1). Folding a block over n bits keeps what it leaves the
// same modulo the polynomial, so the CRC of the folded bytes is the CRC of
// the bytes. The block's first eight bytes (its high half, the low lane)
// move by n + 64 bits, its last eight by n.
template <int Bits>
struct FoldBy {
    static constexpr uint64_t high = ReflectedPowerOfX(Bits - 1), low = ReflectedPowerOfX(Bits + 63);
};

template <int Bits>
[[gnu::target("pclmul,sse2")]] inline __m128i Constants128() {
    return _mm_set_epi64x(static_cast<long long>(FoldBy<Bits>::high), static_cast<long long>(FoldBy<Bits>::low));
}

[[gnu::target("pclmul,sse2")]] inline __m128i Fold(__m128i a, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11));
}

[[gnu::target("pclmul,sse2")]] inline __m128i Load128(const uint8_t* q) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// The last block, folded to sixteen bytes, then the bytes left over, by the tables.
[[gnu::target("pclmul,sse2")]] uint16_t Finish(__m128i a, const uint8_t* p, size_t n) {
    const __m128i by128 = Constants128<128>();
    for (; n >= 16; n -= 16, p += 16) a = _mm_xor_si128(Fold(a, by128), Load128(p));
    uint8_t last[16];
    std::memcpy(last, &a, sizeof last);
    return Crc16LameTables(p, n, Crc16LameTables(last, sizeof last, 0));
}

// From 64 bytes on: four blocks at a time, four chains of products that do
// not wait for each other.
[[gnu::target("pclmul,sse2")]] uint16_t Crc16LameFolded(const uint8_t* p, size_t n, uint16_t crc) {
    const __m128i by128 = Constants128<128>(), by512 = Constants128<512>();
    // The starting value is the first two bytes' share, as the tables take it.
    __m128i a0 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(crc));
    __m128i a1 = Load128(p + 16), a2 = Load128(p + 32), a3 = Load128(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; n -= 64, p += 64) {
        a0 = _mm_xor_si128(Fold(a0, by512), Load128(p));
        a1 = _mm_xor_si128(Fold(a1, by512), Load128(p + 16));
        a2 = _mm_xor_si128(Fold(a2, by512), Load128(p + 32));
        a3 = _mm_xor_si128(Fold(a3, by512), Load128(p + 48));
    }
    __m128i a = _mm_xor_si128(Fold(a0, by128), a1);
    a = _mm_xor_si128(Fold(a, by128), a2);
    a = _mm_xor_si128(Fold(a, by128), a3);
    return Finish(a, p, n);
}

#define SONDEUR_WIDE_TARGET gnu::target("avx512f,vpclmulqdq,pclmul,sse2")

template <int Bits>
[[SONDEUR_WIDE_TARGET]] inline __m512i Constants512() {
    const auto high = static_cast<long long>(FoldBy<Bits>::high), low = static_cast<long long>(FoldBy<Bits>::low);
    return _mm512_set_epi64(high, low, high, low, high, low, high, low);
}

// Four blocks in one register, each folded by its own pair of products, the
// next bytes added in the same instruction (a three-way exclusive or).
[[SONDEUR_WIDE_TARGET]] inline __m512i Fold512(__m512i a, __m512i k, __m512i next) {
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x00), _mm512_clmulepi64_epi128(a, k, 0x11), next,
                                     0x96);
}

[[SONDEUR_WIDE_TARGET]] inline __m512i Load512(const uint8_t* q) { return _mm512_loadu_si512(q); }

// From 256 bytes on: four registers of four blocks, sixteen chains.
[[SONDEUR_WIDE_TARGET]] uint16_t Crc16LameWide(const uint8_t* p, size_t n, uint16_t crc) {
    const __m512i by512 = Constants512<512>(), by2048 = Constants512<2048>();
    __m512i z0 = _mm512_xor_si512(Load512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(crc)));
    __m512i z1 = Load512(p + 64), z2 = Load512(p + 128), z3 = Load512(p + 192);
    p += 256;
    n -= 256;
    for (; n >= 256; n -= 256, p += 256) {
        z0 = Fold512(z0, by2048, Load512(p));
        z1 = Fold512(z1, by2048, Load512(p + 64));
        z2 = Fold512(z2, by2048, Load512(p + 128));
        z3 = Fold512(z3, by2048, Load512(p + 192));
    }
    __m512i z = Fold512(z0, by512, z1);
    z = Fold512(z, by512, z2);
    z = Fold512(z, by512, z3);
    for (; n >= 64; n -= 64, p += 64) z = Fold512(z, by512, Load512(p));
    // The register's four blocks to its last one: by 48, 32 and 16 bytes.
    uint8_t b[64];
    _mm512_storeu_si512(b, z);
    const __m128i a = _mm_xor_si128(_mm_xor_si128(Fold(Load128(b), Constants128<384>()), Fold(Load128(b + 16), Constants128<256>())),
                                    _mm_xor_si128(Fold(Load128(b + 32), Constants128<128>()), Load128(b + 48)));
    return Finish(a, p, n);
}
#undef SONDEUR_WIDE_TARGET
#endif

}  // namespace

bool Crc16WayAvailable(Crc16Way way) {
    switch (way) {
        case Crc16Way::Tables: return true;
        case Crc16Way::Carryless: return HasCarrylessMultiply();
        case Crc16Way::WideCarryless: return HasWideCarrylessMultiply() && HasCarrylessMultiply();
    }
    return false;
}

uint16_t Crc16LameBy(Crc16Way way, const uint8_t* p, size_t n, uint16_t crc) {
#if defined(__GNUC__) && defined(__x86_64__)
    // The wide way's tail and its last register take the narrow way's folds.
    if (way == Crc16Way::WideCarryless && n >= 256 && Crc16WayAvailable(way)) return Crc16LameWide(p, n, crc);
    if (way != Crc16Way::Tables && n >= 128 && HasCarrylessMultiply()) return Crc16LameFolded(p, n, crc);
#else
    (void)way;
#endif
    return Crc16LameTables(p, n, crc);
}

uint16_t Crc16Lame(const uint8_t* p, size_t n, uint16_t crc) {
    // The music CRC runs over every byte of a stream: the fastest way there is.
    static const Crc16Way fastest = Crc16WayAvailable(Crc16Way::WideCarryless) ? Crc16Way::WideCarryless
                                    : Crc16WayAvailable(Crc16Way::Carryless)   ? Crc16Way::Carryless
                                                                               : Crc16Way::Tables;
    return Crc16LameBy(fastest, p, n, crc);
}

uint16_t Crc16LameBytewise(const uint8_t* p, size_t n, uint16_t crc) { return Crc16LameTables(p, n, crc); }

uint64_t Crc16LameFoldConstant(int k) { return ReflectedPowerOfX(k); }

}  // namespace sondeur
