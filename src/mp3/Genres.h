// The ID3v1 genre names, also used for ID3v2 genre numbers.
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace sondeur {

extern const std::array<std::string_view, 192> GenreNames;

// The name of the genre whose number the text is (decimal digits, a leading
// '+' allowed), or nothing when it is not one of the table's.
std::optional<std::string_view> GenreNameOf(std::string_view number);

}  // namespace sondeur
