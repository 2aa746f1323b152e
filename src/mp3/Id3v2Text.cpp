/*
 * Turns the content of a text-bearing frame into a DeclaredText, and that into one display line.
 * The identifier picks a shape, and the shape tells Decode where the language, description and
 * values lie after the encoding byte. DecodePlainText skips the identifier lookup and goes
 * straight to Decode with the plain shape.
 */
#include "mp3/Id3v2Text.h"

#include <vector>

#include "io/Text.h"

namespace sondeur {

namespace {

using Shape = DeclaredText::Shape;

struct ShapedId {
    std::string_view v2;
    std::string_view v3;
    Shape shape;
};

// Searched before the rule for a leading T, or TXXX would come out as Plain and its description
// would be taken for a value. Any version other than 2 compares with the `v3` column.
constexpr ShapedId kShapes[] = {
    {"TXX", "TXXX", Shape::Described},
    {"COM", "COMM", Shape::Commented},
    {"ULT", "USLT", Shape::Commented},
    {"WXX", "WXXX", Shape::UserUrl},
};

std::optional<Shape> ShapeOf(std::string_view id, int32_t version) {
    for (const ShapedId& s : kShapes)
        if (SameId(id, version == 2 ? s.v2 : s.v3)) return s.shape;
    if (!id.empty() && id[0] == 'T') return Shape::Plain;
    return std::nullopt;
}

std::string Described(const std::string& description, const std::string& rest) {
    return description.empty() ? rest : description + " : " + rest;
}

// The first string is the description, the others the values.
void SplitDescribed(DeclaredText& t, std::vector<std::string> strings) {
    if (!strings.empty()) t.description = std::move(strings[0]);
    for (size_t i = 1; i < strings.size(); ++i) t.values.push_back(std::move(strings[i]));
}

std::optional<DeclaredText> Decode(Shape shape, std::string_view content, const CodePage& page) {
    TextEncoding encoding;
    // The first byte must name a known encoding, since everything after it is split and decoded by
    // that choice.
    if (content.empty() || !Id3v2TextEncoding(static_cast<uint8_t>(content[0]), encoding)) return std::nullopt;
    DeclaredText t;
    t.shape = shape;
    t.encodingByte = static_cast<uint8_t>(content[0]);
    std::string_view text = content.substr(1);

    switch (shape) {
        case Shape::Plain:
            t.values = DecodeStrings(text, encoding, page);
            break;
        case Shape::Described:
            SplitDescribed(t, DecodeStrings(text, encoding, page));
            break;
        case Shape::Commented:
            // One encoding byte and three of language are the least needed; exactly four bytes
            // still decode, with no text after them.
            if (content.size() < 4) return std::nullopt;
            // The language is read as single bytes whatever the encoding byte says, so the strings
            // start at offset 4 in every encoding.
            t.language = DecodeText(content.substr(1, 3), TextEncoding::Cp1252);
            SplitDescribed(t, DecodeStrings(content.substr(4), encoding, page));
            break;
        case Shape::UserUrl: {
            // The description follows the frame's encoding, but the URL is always read as Cp1252
            // and stops at its first zero byte. When no terminator is found, `n` is npos: all the
            // text becomes the description and the single value is an empty URL.
            const size_t n = StringLength(text, encoding);
            t.description = DecodeText(text.substr(0, n), encoding, page);
            std::string_view url;
            if (n != std::string_view::npos) {
                url = text.substr(n + TerminatorLength(encoding));
                url = url.substr(0, url.find('\0'));
            }
            t.values.push_back(DecodeText(url, TextEncoding::Cp1252));
            break;
        }
    }
    return t;
}

}  // namespace

// Judges by identifier alone; decoding can still give nothing for such a frame.
bool HoldsDeclaredText(std::string_view id, int32_t version) { return ShapeOf(id, version).has_value(); }

std::optional<DeclaredText> DecodeDeclaredText(std::string_view id, std::string_view content, int32_t version,
                                               const CodePage& page) {
    const std::optional<Shape> shape = ShapeOf(id, version);
    if (!shape) return std::nullopt;
    return Decode(*shape, content, page);
}

std::optional<DeclaredText> DecodePlainText(std::string_view content, const CodePage& page) {
    return Decode(Shape::Plain, content, page);
}

// A comment in "eng" described as "note" with the value "hi" reads "[eng] note : hi"; without a
// description it is "[eng] hi".
std::string DeclaredTextLine(const DeclaredText& t) {
    const std::string joined = JoinStrings(t.values);
    switch (t.shape) {
        case Shape::Plain: return joined;
        case Shape::Commented: return "[" + t.language + "] " + Described(t.description, joined);
        case Shape::Described:
        case Shape::UserUrl: break;
    }
    return Described(t.description, joined);
}

}  // namespace sondeur
