// Saving a report or a picture: the bytes go to a new file of unpredictable
// name beside the target, which replaces the target only once it is whole,
// so that a failure never leaves a half-written file or loses the old one.
#pragma once
#include <functional>
#include <string>

#include "io/Errors.h"

namespace sondeur::gui {

// `write` fills the temporary file, given its path and an open descriptor
// on it, and returns false on failure. Gives "" once the target holds the
// bytes, otherwise why it could not be saved, in French.
std::string SaveWhole(const std::string& target, const std::function<bool(const std::string& path, int fd)>& write);

// Writes every byte of `data` to the descriptor.
bool WriteAll(int fd, const std::string& data);

}  // namespace sondeur::gui
