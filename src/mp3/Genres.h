// The ID3v1 genre names, also used for ID3v2 genre numbers.
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace sondeur {

extern const std::array<std::string_view, 192> GenreNames;

// The number that the text is (decimal digits, a leading '+' allowed) when
// it is one of the table's, else nothing.
std::optional<size_t> GenreNumberOf(std::string_view number);
// The name of the genre whose number the text is, or nothing.
std::optional<std::string_view> GenreNameOf(std::string_view number);

// The standard name of a genre of the table ("Duet", "BritPop"), for the
// facts: the panes keep this viewer's own spellings.
std::string_view StandardGenreName(size_t number);

}  // namespace sondeur
