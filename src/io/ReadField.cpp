#include "io/ReadField.h"

#include <algorithm>
#include <vector>

#include "io/Text.h"

namespace sondeur {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, uint8_t b) {
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 15]);
}

// The -1 makes HexToInt refuse signs, blanks and an "0x" prefix.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string ReadField(TInputFile& file, int32_t count, int mode) {
    std::string result;
    if (count <= 0) return result;
    switch (mode) {
        case fmText:
        case fmBytes: {
            // The cap keeps a huge count on a short file from reserving more than 1 MiB before the
            // read fails.
            result.reserve(static_cast<size_t>(std::min<int32_t>(count, 1 << 20)));
            // Searches read short texts at every position of a range, so the
            // bytes come out of the reader in pieces rather than one by one,
            // with the same end: what the file holds is consumed, then the
            // read fails.
            uint8_t piece[1024];
            // A Windows-1252 character takes at most three bytes in UTF-8, as the euro sign does.
            char utf8[3 * sizeof piece];
            for (int32_t left = count; left > 0;) {
                const int64_t inFile = file.Size() - file.Position();
                // Throws at or past the end, so n below is at least 1 and the loop always
                // advances.
                if (inFile <= 0) file.ReadByte();
                const auto n = static_cast<int32_t>(std::min<int64_t>({left, inFile, int64_t{sizeof piece}}));
                file.Read(piece, n);
                left -= n;
                if (mode == fmBytes) {
                    result.append(reinterpret_cast<const char*>(piece), static_cast<size_t>(n));
                    continue;
                }
                result.append(utf8, EncodeKeptText(piece, static_cast<size_t>(n), utf8));
            }
            return result;
        }
        case fmHexPacked:
        case fmHex:
            for (int32_t i = 0; i < count; ++i) {
                uint8_t b = file.ReadByte();
                // Bytes 12 00 34 give "1234" packed and "120034" in fmHex.
                if (b != 0 || mode == fmHex) AppendHexByte(result, b);
            }
            return result;
        case fmHexPackedRev:
        case fmHexRev: {
            // "Put in front" one byte at a time is the same as reversing the bytes.
            std::vector<uint8_t> kept;
            for (int32_t i = 0; i < count; ++i) {
                uint8_t b = file.ReadByte();
                if (b != 0 || mode == fmHexRev) kept.push_back(b);
            }
            // Only the order of bytes turns, not the digits within one: 10 02 gives "0210".
            for (auto it = kept.rbegin(); it != kept.rend(); ++it) AppendHexByte(result, *it);
            return result;
        }
        // An unknown mode still consumes its count bytes, so the next field starts in the right
        // place.
        default:
            for (int32_t i = 0; i < count; ++i) file.ReadByte();
            return result;
    }
}

int32_t ReadNumber(TInputFile& file, int32_t count, int mode) {
    const bool packed = mode == fmHexPacked || mode == fmHexPackedRev;
    const bool reversed = mode == fmHexRev || mode == fmHexPackedRev;
    if (count <= 0 || count > 8 || (!packed && !reversed && mode != fmHex)) return HexToInt(ReadField(file, count, mode));
    // The digits that ReadField would give, in place: a number is read for
    // every frame header and tag field, and a string for each cost more
    // than the number.
    uint8_t bytes[8];
    for (int32_t i = 0; i < count; ++i) bytes[i] = file.ReadByte();
    char digits[16];
    size_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[reversed ? count - 1 - i : i];
        if (b == 0 && packed) continue;
        digits[n++] = kHexDigits[b >> 4];
        digits[n++] = kHexDigits[b & 15];
    }
    return HexToInt(std::string_view(digits, n));
}

int32_t HexToInt(std::string_view text) {
    uint32_t value = 0;
    int significant = 0;
    for (char c : text) {
        int d = HexValue(c);
        if (d < 0) throw ConvertError("'" + std::string(text) + "' n'est pas une valeur hexadécimale correcte");
        if (significant == 0 && d == 0) continue;
        // Tested before the shift, so no significant digit is pushed out of the 32 bits.
        if (++significant > 8)
            throw ConvertError("'" + std::string(text) + "' n'est pas une valeur entière 32 bits correcte");
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(value);
}

std::string BitString(int32_t value, int32_t count) {
    if (count > 8) throw ConvertError("> à 8 bits");
    std::string result;
    // Bits above count are ignored: 5 on 4 digits gives "0101".
    for (int32_t i = count - 1; i >= 0; --i) result.push_back((value & (1 << i)) ? '1' : '0');
    return result;
}

std::string FormatSeconds(int64_t n) {
    std::string s = IntToStr(n) + " (";
    if (n >= 3600) {
        s += IntToStr(n / 3600) + "H ";
        n %= 3600;
    }
    // Minutes are left out when zero, even after hours: 3605 gives "3605 (1H 5S)".
    if (n >= 60) s += IntToStr(n / 60) + "M ";
    s += IntToStr(n % 60) + "S)";
    return s;
}

std::string IntToHex(int64_t value, int digits) {
    // A negative value shows its 32-bit pattern, as it always has; a position
    // or size past 4 GiB its true digits.
    uint64_t v = value > int64_t{UINT32_MAX} ? static_cast<uint64_t>(value) : static_cast<uint32_t>(value);
    std::string s;
    // Runs at least once, so that zero gives "0".
    do {
        s.push_back(kHexDigits[v & 15]);
        v >>= 4;
    } while (v != 0);
    while (static_cast<int>(s.size()) < digits) s.push_back('0');
    std::reverse(s.begin(), s.end());
    return s;
}

int64_t ReadNumber64(TInputFile& file) {
    // The low half comes first in the file. Both halves go through uint32_t, since a negative low
    // half would otherwise fill the high one with ones when widened.
    const uint32_t low = static_cast<uint32_t>(ReadNumber(file, 4, fmHexRev));
    const uint32_t high = static_cast<uint32_t>(ReadNumber(file, 4, fmHexRev));
    return static_cast<int64_t>(uint64_t{high} << 32 | low);
}

std::string HexOffset(int64_t offset) { return "0x" + IntToHex(offset, 1); }

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string GroupedDigits(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // Counts what remains on the right: in "12345" the blank falls at i = 2, with three digits
        // left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace sondeur
