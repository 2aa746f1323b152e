// The values of ID3v2 text read by their meaning.
#pragma once
#include <string>
#include <vector>

namespace sondeur {

// The genres of the values of a TCON frame by their standard names, joined.
std::string GenreText(const std::vector<std::string>& values);

}  // namespace sondeur
