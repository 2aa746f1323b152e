// The field reader and the number renderings that every pane line uses.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "io/InputFile.h"

namespace sondeur {

enum FieldMode : int {
    fmText = 0,          // bytes 20..FD, CR and LF, as Windows-1252 characters
    fmHexPacked = 1,     // non-zero bytes, two hex digits each, in file order
    fmHexPackedRev = 2,  // non-zero bytes, reversed
    fmHex = 3,           // every byte, in file order (big-endian numbers)
    fmHexRev = 4,        // every byte, reversed (little-endian numbers)
    fmBytes = 5,         // every byte as it is, for texts decoded by their declared encoding
};

// Reads `count` bytes from the current position and renders them by `mode`.
// A count of zero or less reads nothing.
std::string ReadField(TInputFile& file, int32_t count, int mode);

// A number of `count` bytes, read through ReadField in fmHex (big-endian) or
// fmHexRev (little-endian), as a 32-bit pattern: the one reader of numbers.
int32_t ReadNumber(TInputFile& file, int32_t count, int mode);

// A 64-bit little-endian number, as two halves of the one reader of numbers:
// sizes of 2^63 and more come out negative.
int64_t ReadNumber64(TInputFile& file);

// Hexadecimal text (either case, leading zeros free) to a 32-bit pattern.
// The empty text gives 0; nine significant digits or a stray character fail.
int32_t HexToInt(std::string_view text);

// `count` binary digits of `value`, most significant first; more than 8 fails.
std::string BitString(int32_t value, int32_t count);

// n, then hours, minutes and seconds: "3725 (1H 2M 5S)".
std::string FormatSeconds(int64_t n);

// Upper-case hexadecimal, at least `digits` wide: of the unsigned 32-bit
// pattern for values up to FFFFFFFF and negative ones, of the value itself
// beyond.
std::string IntToHex(int64_t value, int digits);
// "0x1E3": an offset as the messages and problems give it.
std::string HexOffset(int64_t offset);
// Plain decimal, with a minus sign when negative.
std::string IntToStr(int64_t value);
// The text in groups of three from the right, a blank between them: "12 345".
std::string GroupedDigits(std::string_view digits);

}  // namespace sondeur
