// Numbers, times and positions as Détails writes them, in French.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sondeur::gui {

namespace numbers {
std::string Decimal(int64_t n);
std::string Grouped(int64_t n);                                       // "44 100"
std::string Printed(const char* format, int precision, double v);    // a decimal comma
std::string Real(double v, int digits = 10);
std::string Fixed(double v, int decimals);
std::string ClockText(int64_t ms);                                    // "1:02:03,456"
std::string Plural(int64_t n, std::string_view one, std::string_view many);
}  // namespace numbers

std::string OffsetText(int64_t offset);    // "0x1F4 (500)"
std::string DurationText(double seconds);  // "3 min 28,123 s"

}  // namespace sondeur::gui
