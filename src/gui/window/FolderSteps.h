// Stepping through an album: the files of the current file's folder that the
// window analyses, in the order a file manager shows them.
#pragma once
#include <string>
#include <vector>

namespace sondeur::gui {

// Names in the folder's order: as French readers sort them, without regard
// to letter case, numbers by their value ("2 …" before "10 …"); names that
// compare equal so keep their byte order, so the order is always the same.
void SortAsFolder(std::vector<std::string>& names);

struct Step {
    std::string path;     // the file to go to, when there is one
    std::string problem;  // otherwise why not, in French
    bool end = false;     // the problem is only that the folder ends there
    size_t number = 0, count = 0;  // the place of `path` among the folder's files, from 1
};

// The next (direction +1) or previous (-1) file of `current`'s folder among
// those the window accepts; `current` itself need not exist any more.
Step StepInFolder(const std::string& current, int direction);

}  // namespace sondeur::gui
