// Arithmetic on hexadecimal text: ASF carries 64-bit counts and time stamps,
// and the readers keep them as the digits ReadField gives until a line needs
// them in decimal or as a date.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/Host.h"

namespace sondeur {

enum DecimalMode : int {
    dmPlain = 0,    // 12345
    dmGrouped = 1,  // 12 345
    dmSeconds = 2,  // a count of 100-ns units as whole seconds, not grouped
};

// 100-ns units from 1 January 1601 (the ASF origin) to 30 December 1899 (the
// origin of the day counts of dates). Lower case on purpose: a stamp of that
// very instant, upper case as ReadField gives it, subtracts to zeros, not "1".
inline constexpr std::string_view Epoch1899Offset = "14f35a9a90cc000";

struct TimeUnit {
    std::string_view text;  // the length in 100-ns units, as hexadecimal text
    int32_t days;           // whole days it adds (rows of a day or more)
    double dayFraction;     // fraction of a day it adds (rows below a day)
};

// From 100 years down to one second. The fractions fall a little short of
// the exact ones; FormatHexDate rounds the time of day to the millisecond.
inline constexpr TimeUnit TimeUnits[12] = {
    {"7009D32DA30000", 36500, 0}, {"B342EB7C38000", 3650, 0}, {"11ED178C6C000", 365, 0},
    {"4e94914f0000", 100, 0},     {"1792F8648000", 30, 0},    {"C92A69C000", 1, 0},
    {"53d1ac1000", 0, 0.41666666666},     {"861c46800", 0, 0.04166666666},
    {"2cb417800", 0, 0.01388888888},      {"23c34600", 0, 0.0006944444442},
    {"bebc200", 0, 0.0002314814814},      {"989680", 0, 0.000011574074},
};

// Hexadecimal text (either case, at most 16 significant digits) read as a
// 64-bit two's-complement number, in decimal.
std::string HexToDecimal(std::string_view hex, DecimalMode mode);

// a - b on hexadecimal text: the difference with as many digits as a has
// without its leading zeros; "non" when either is zero or the difference is
// not positive; "1" when both are the same text.
std::string HexSubtract(std::string_view a, std::string_view b);

// A count of 100-ns units since 30/12/1899 00:00:00 as the user's short date
// and long time; "non" gives "calcul date impossible < 1/1/1899".
std::string FormatHexDate(std::string_view t, const Host& host);

// The value of hexadecimal text of at most 16 significant digits; longer or
// non-hexadecimal text fails.
uint64_t HexToU64(std::string_view hex);

// A count of 100-ns units since 1 January 1601 (an ASF time stamp) in ISO
// 8601, "2006-12-25T14:03:27Z", with the fraction of a second when there is
// one; nothing past 9999.
std::optional<std::string> IsoDateFrom1601(uint64_t units);

// Decimal text to a 32-bit signed integer; anything else fails.
int32_t StrToInt(std::string_view text);

}  // namespace sondeur
