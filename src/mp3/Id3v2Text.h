// The values of the ID3v2 frames that hold text by their encoding byte: the
// text frames (TXXX among them), comments, lyrics and user URLs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/CodePage.h"

namespace sondeur {

// Two frame identifiers alike: a few letters compared in place, the
// lengths first, as the frames' tables are searched once for every frame.
constexpr bool SameId(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Whether a frame of this identifier holds text by its encoding byte.
bool HoldsDeclaredText(std::string_view id, int32_t version);

// Such a frame's content decoded, before it is joined into its line: what
// the pane shows and what the facts hold come from this one decoding.
struct DeclaredText {
    enum class Shape { Plain, Described, Commented, UserUrl } shape = Shape::Plain;
    int32_t encodingByte = 0;
    std::string language;             // comments and lyrics
    std::string description;          // TXXX, COMM, USLT and WXXX
    std::vector<std::string> values;  // the strings after the description; WXXX: its URL
};

// Nothing when the content does not declare its encoding (an unknown
// encoding byte, a comment too short for its language, no content at all):
// it is then shown as bytes. Text of encoding 0 reads in `page`.
std::optional<DeclaredText> DecodeDeclaredText(std::string_view id, std::string_view content, int32_t version,
                                               const CodePage& page = CodePage::Western());
// The content of a frame of text alone (encoding byte, strings), whatever its identifier.
std::optional<DeclaredText> DecodePlainText(std::string_view content, const CodePage& page = CodePage::Western());

// The value shown for it: values joined by " / ", after the description and
// the language where the frame has them.
std::string DeclaredTextLine(const DeclaredText& text);

}  // namespace sondeur
