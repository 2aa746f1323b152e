// The values of the ID3v2 frames that hold text by their encoding byte: the
// text frames (TXXX among them), comments, lyrics and user URLs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sondeur {

// Whether a frame of this identifier holds text by its encoding byte.
bool HoldsDeclaredText(std::string_view id, int32_t version);

// The value shown for such a frame's content, or nothing when the content
// does not declare its encoding (an unknown encoding byte, a comment too
// short for its language, no content at all): it is then shown as bytes.
std::optional<std::string> DeclaredTextValue(std::string_view id, std::string_view content, int32_t version);

}  // namespace sondeur
