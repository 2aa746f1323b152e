/*
 * Converts hexadecimal text to numbers, decimal text and dates, and subtracts one such text from
 * another. A time stamp for display goes through HexSubtract, which moves its origin to 1899 or
 * answers "non", and FormatHexDate accepts that result, "non" included. IsoDateFrom1601 takes the
 * number itself and works in integers throughout. Both date paths end in CivilFromDays, which
 * counts days from 1970, so each shifts its own origin first. Malformed digits raise ConvertError,
 * and no state is kept between calls.
 */
#include "asf/HexText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "io/Errors.h"
#include "io/ReadField.h"
#include "io/Text.h"

namespace sondeur {

namespace {

// Text made only of zeros becomes empty, which is how HexSubtract recognises a zero.
std::string_view WithoutLeadingZeros(std::string_view s) {
    size_t first = s.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

[[noreturn]] void NotHex(std::string_view text) {
    throw ConvertError("'" + std::string(text) + "' n'est pas une valeur hexadécimale correcte");
}

// The whole text is passed along only so that the error can quote it.
int DigitOf(char c, std::string_view text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) NotHex(text);
    return HexToInt(std::string_view(&c, 1));
}

}  // namespace

uint64_t HexToU64(std::string_view hex) {
    // Every character is tested before the length, as one pass.
    uint64_t v = 0;
    // Longer text pushes its top digits out of v, which does no harm because the length test below
    // then throws.
    for (char c : hex) v = v << 4 | static_cast<uint64_t>(DigitOf(c, hex));
    if (WithoutLeadingZeros(hex).size() > 16)
        throw ConvertError("'" + std::string(hex) + "' n'est pas une valeur entière 64 bits correcte");
    return v;
}

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
CivilDate CivilFromDays(int64_t z) {
    // Moves the origin to 1 March of year 0, so that a leap day falls at the end of a year. Day 0
    // becomes 719468: era 4, year 369 of the era, day 306, hence 1 January 1970.
    z += 719468;
    // Division truncates toward zero, so negative counts are lowered first to land in the era
    // before.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return CivilDate{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

constexpr int64_t kDays1899To1970 = 25569;
constexpr uint64_t kUnitsPerDay = 864000000000ULL;
// 1/1/10000 as a day count from 30/12/1899: the calendar ends the day before.
constexpr uint64_t kDaysTo10000 = 2958466;
constexpr int64_t kMsPerDay = 86400000;

}  // namespace

std::string HexToDecimal(std::string_view hex, DecimalMode mode) {
    // The cast makes the top bit a sign: sixteen F digits give "-1".
    const std::string s = IntToStr(static_cast<int64_t>(HexToU64(hex)));
    switch (mode) {
        case dmSeconds:
            // Dropping seven digits divides by 10000000: "989680" is 10000000 and gives "1".
            return s.size() <= 7 ? std::string("0") : s.substr(0, s.size() - 7);
        case dmGrouped:
            return GroupedDigits(s);
        case dmPlain:
        default:
            return s;
    }
}

std::string HexSubtract(std::string_view a, std::string_view b) {
    a = WithoutLeadingZeros(a);
    b = WithoutLeadingZeros(b);
    if (a.empty() || b.empty()) return "non";
    if (a == b) return "1";
    if (CharCount(a) < CharCount(b)) return "non";

    std::string result(a.size(), '0');
    // Lines b up with the right end of a: for "1000" minus "1" pad is 3, and the result is "0FFF".
    const size_t pad = a.size() - std::min(a.size(), b.size());
    int borrow = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const int db = i >= pad ? DigitOf(b[i - pad], b) : 0;
        int d = DigitOf(a[i], a) - (db + borrow);
        borrow = d < 0 ? 1 : 0;
        if (d < 0) d += 16;
        result[i] = "0123456789ABCDEF"[d];
    }
    // A borrow left after the top digit means that b was the larger.
    return borrow ? std::string("non") : result;
}

std::string FormatHexDate(std::string_view t, const Host& host) {
    if (t == "non") return "calcul date impossible < 1/1/1899";
    std::string_view sig = WithoutLeadingZeros(t);
    // Checks the digits before the range, so bad text throws even when it is also too long.
    for (char c : t) DigitOf(c, t);
    if (sig.size() > 16 || HexToU64(sig) >= kDaysTo10000 * kUnitsPerDay)
        return "calcul date impossible > 31/12/9999";

    // Dividing gives the same counts as subtracting each unit for as long as
    // the difference stays positive, in a handful of steps.
    uint64_t rest = HexToU64(sig);
    int64_t days = 0;
    double fraction = 0;
    // The rows must run from longest to shortest, since each takes what the one before left; less
    // than a second is dropped.
    for (const TimeUnit& unit : TimeUnits) {
        const uint64_t length = HexToU64(unit.text);
        const uint64_t count = rest / length;
        rest %= length;
        days += static_cast<int64_t>(count) * unit.days;
        fraction += static_cast<double>(count) * unit.dayFraction;
    }

    // Noon adds up to 0.49999999998 of a day, or 43199999.998 ms; rounding restores 12:00:00 where
    // truncation would show 11:59:59.
    int64_t ms = std::llround(fraction * kMsPerDay);
    if (ms >= kMsPerDay) {
        ++days;
        ms -= kMsPerDay;
    }
    std::string text = host.ShortDate(CivilFromDays(days - kDays1899To1970));
    const int64_t seconds = ms / 1000;
    if (seconds != 0) {
        const CivilTime time{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                             static_cast<int>(seconds % 60)};
        text += " " + host.LongTime(time);
    }
    return text;
}

std::optional<std::string> IsoDateFrom1601(uint64_t units) {
    constexpr uint64_t kUnitsPerSecond = 10000000;
    constexpr int64_t kDays1601To1970 = 134774;
    const uint64_t seconds = units / kUnitsPerSecond;
    const uint64_t fraction = units % kUnitsPerSecond;
    const CivilDate d = CivilFromDays(static_cast<int64_t>(seconds / 86400) - kDays1601To1970);
    // A 64-bit count reaches far beyond year 9999, which four digits cannot hold.
    if (d.Year > 9999) return std::nullopt;
    const uint64_t s = seconds % 86400;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", d.Year, d.Month, d.Day,
                  static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    std::string iso = text;
    if (fraction != 0) {
        std::snprintf(text, sizeof text, ".%07d", static_cast<int>(fraction));
        std::string f = text;
        // Half a second is ".5000000" and becomes ".5"; fraction is not zero, so a digit always
        // remains.
        f.erase(f.find_last_not_of('0') + 1);
        iso += f;
    }
    return iso + "Z";
}

int32_t StrToInt(std::string_view text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The end test refuses trailing characters, as in "12a", and ec catches values outside 32
    // bits.
    if (text.empty() || ec != std::errc() || ptr != end)
        throw ConvertError("'" + std::string(text) + "' n'est pas une valeur entière correcte");
    return value;
}

}  // namespace sondeur
