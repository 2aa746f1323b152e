// The arithmetic on hexadecimal text with any text. The first byte picks the
// operation (low two bits) and the decimal mode; the rest is the text, split
// at its first blank for a subtraction.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "asf/HexText.h"
#include "io/RecordingHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t op = data[0] & 3;
    const auto mode = static_cast<sondeur::DecimalMode>((data[0] >> 2) % 3);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    sondeur::RecordingHost host;
    std::string out;
    try {
        switch (op) {
            case 0:
                out = sondeur::HexToDecimal(text, mode);
                break;
            case 1: {
                const size_t blank = text.find(' ');
                const std::string_view a = text.substr(0, blank);
                const std::string_view b = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
                out = sondeur::HexSubtract(a, b);
                break;
            }
            case 2:
                out = sondeur::FormatHexDate(text, host);
                break;
            default:
                out = std::to_string(sondeur::StrToInt(text));
                break;
        }
    } catch (const std::exception&) {
        // Texts that are not numbers fail, as they fail the reader that gave them.
    }
    return 0;
}
