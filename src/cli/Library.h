// Turning the command line's paths into the list of files to analyse.
#pragma once
#include <string>
#include <vector>

namespace sondeur::cli {

// Each path in turn: a folder, when `recursive`, becomes every file below it
// whose extension the viewer accepts, in sorted order; anything else is
// taken as given. Symbolic links to folders are not followed.
std::vector<std::string> CollectFiles(const std::vector<std::string>& paths, bool recursive);

}  // namespace sondeur::cli
