/*
 * Formats numbers, clock times, file offsets and durations as French text, with decimal commas and
 * grouped digits. The small helpers in numbers build on one another: Real and Fixed pass through
 * Printed, and Plural through Grouped, which starts from Decimal. OffsetText and DurationText sit
 * on top for positions and lengths of time, and DurationText falls back on Real for values it
 * can't split into hours, minutes and seconds.
 */
#include "gui/details/DetailsNumbers.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace sondeur::gui {

namespace numbers {

std::string Decimal(int64_t n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64, n);
    return buffer;
}

// Digits in groups of three, as French writes them: "44 100".
std::string Grouped(int64_t n) {
    std::string digits = Decimal(n < 0 ? -n : n);
    std::string out = n < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever a multiple of three digits remains: "1234567" has seven, so
        // before indexes 1 and 4, giving "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

// A number with a decimal comma: `format` is "%.*g" (that many significant
// digits, no more than the value has) or "%.*f" (that many decimals).
std::string Printed(const char* format, int precision, double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "non défini" : (v < 0 ? "-∞" : "∞");
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, precision, v);
    std::string out = buffer;
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

std::string Real(double v, int digits) { return Printed("%.*g", digits, v); }
std::string Fixed(double v, int decimals) { return Printed("%.*f", decimals, v); }

// "1:02:03,456" or "2:03,456".
std::string ClockText(int64_t ms) {
    const bool negative = ms < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it
    // signed would overflow.
    const uint64_t a = negative ? 0 - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms);
    const uint64_t h = a / 3600000, m = a / 60000 % 60, s = a / 1000 % 60, rest = a % 1000;
    char buffer[64];
    if (h > 0)
        std::snprintf(buffer, sizeof buffer, "%s%" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ",%03" PRIu64, negative ? "-" : "",
                      h, m, s, rest);
    else
        std::snprintf(buffer, sizeof buffer, "%s%" PRIu64 ":%02" PRIu64 ",%03" PRIu64, negative ? "-" : "", m, s, rest);
    return buffer;
}

// Only 1 and -1 take the singular, so zero reads with the plural word.
std::string Plural(int64_t n, std::string_view one, std::string_view many) {
    return Grouped(n) + " " + std::string(n == 1 || n == -1 ? one : many);
}

}  // namespace numbers

using namespace numbers;

std::string OffsetText(int64_t offset) {
    char buffer[64];
    if (offset < 0)
        std::snprintf(buffer, sizeof buffer, "%" PRId64, offset);  // not a place in the file: as stated
    else
        std::snprintf(buffer, sizeof buffer, "0x%" PRIX64 " (%" PRId64 ")", static_cast<uint64_t>(offset), offset);
    return buffer;
}

std::string DurationText(double seconds) {
    if (!std::isfinite(seconds)) return Real(seconds);
    const bool negative = seconds < 0;
    double a = std::fabs(seconds);
    // Rounded to the millisecond first, so that 59,9996 s reads 1 min 00,000 s.
    const double ms = std::round(a * 1000);
    // Just under the int64_t limit of about 9.22e18, beyond which the cast below would be
    // undefined.
    if (ms >= 9.2e18) return Real(seconds) + " s";
    const auto whole = static_cast<int64_t>(ms);
    // For 3723.456 s, whole is 3723456: 1 hour, 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 456
    // left over.
    const int64_t h = whole / 3600000, m = whole / 60000 % 60, s = whole / 1000 % 60, rest = whole % 1000;
    char buffer[96];
    if (h > 0)
        std::snprintf(buffer, sizeof buffer, "%s%" PRId64 " h %02" PRId64 " min %02" PRId64 ",%03" PRId64 " s",
                      negative ? "-" : "", h, m, s, rest);
    else if (m > 0)
        std::snprintf(buffer, sizeof buffer, "%s%" PRId64 " min %02" PRId64 ",%03" PRId64 " s", negative ? "-" : "", m, s,
                      rest);
    else
        std::snprintf(buffer, sizeof buffer, "%s%" PRId64 ",%03" PRId64 " s", negative ? "-" : "", s, rest);
    return buffer;
}

}  // namespace sondeur::gui
