// The ID3v1 genre names, also used for ID3v2 genre numbers.
#pragma once
#include <array>
#include <string_view>

namespace sondeur {

extern const std::array<std::string_view, 192> GenreNames;

}  // namespace sondeur
