#include "mp3/Id3v2Text.h"

#include <vector>

#include "io/Text.h"

namespace sondeur {

namespace {

enum class Shape { Plain, Described, Commented, UserUrl };

struct ShapedId {
    const char* v2;
    const char* v3;
    Shape shape;
};

constexpr ShapedId kShapes[] = {
    {"TXX", "TXXX", Shape::Described},
    {"COM", "COMM", Shape::Commented},
    {"ULT", "USLT", Shape::Commented},
    {"WXX", "WXXX", Shape::UserUrl},
};

std::optional<Shape> ShapeOf(std::string_view id, int32_t version) {
    for (const ShapedId& s : kShapes)
        if (id == (version == 2 ? s.v2 : s.v3)) return s.shape;
    if (!id.empty() && id[0] == 'T') return Shape::Plain;
    return std::nullopt;
}

std::string Described(const std::string& description, const std::string& rest) {
    return description.empty() ? rest : description + " : " + rest;
}

}  // namespace

bool HoldsDeclaredText(std::string_view id, int32_t version) { return ShapeOf(id, version).has_value(); }

std::optional<std::string> DeclaredTextValue(std::string_view id, std::string_view content, int32_t version) {
    const std::optional<Shape> shape = ShapeOf(id, version);
    TextEncoding encoding;
    if (!shape || content.empty() || !Id3v2TextEncoding(static_cast<uint8_t>(content[0]), encoding))
        return std::nullopt;
    std::string_view text = content.substr(1);

    switch (*shape) {
        case Shape::Plain:
            return JoinStrings(DecodeStrings(text, encoding), 0);
        case Shape::Described: {
            const std::vector<std::string> strings = DecodeStrings(text, encoding);
            return Described(strings.empty() ? std::string() : strings[0], JoinStrings(strings, 1));
        }
        case Shape::Commented: {
            if (content.size() < 4) return std::nullopt;
            const std::string language = DecodeText(content.substr(1, 3), TextEncoding::Cp1252);
            const std::vector<std::string> strings = DecodeStrings(content.substr(4), encoding);
            return "[" + language + "] " + Described(strings.empty() ? std::string() : strings[0], JoinStrings(strings, 1));
        }
        case Shape::UserUrl: {
            const size_t n = StringLength(text, encoding);
            const std::string description = DecodeText(text.substr(0, n), encoding);
            std::string_view url;
            if (n != std::string_view::npos) {
                url = text.substr(n + TerminatorLength(encoding));
                url = url.substr(0, url.find('\0'));
            }
            return Described(description, DecodeText(url, TextEncoding::Cp1252));
        }
    }
    return std::nullopt;
}

}  // namespace sondeur
