// The fuzz input as a file, for the analyses that read files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace sondeur::fuzz {

// Writes the input to a file of the given name in a private folder of the
// process (removed at exit), and returns its path.
std::string WriteInput(const uint8_t* data, size_t size, const char* name);

}  // namespace sondeur::fuzz
