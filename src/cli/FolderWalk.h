// Turning the command line's paths into the files to analyse, one at a time.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace sondeur::cli {

// Each path in turn: a folder, when `recursive`, gives every file below it
// whose extension the viewer accepts, in sorted order of the paths; anything
// else is taken as given. Symbolic links to folders are not followed.
//
// Folders are read as the walk reaches them, so memory holds the listings of
// the folders on the way down, not the whole library.
class FileWalk {
public:
    FileWalk(std::vector<std::string> paths, bool recursive);
    // The next file; false once every path has been walked.
    bool Next(std::string& path);

private:
    struct Entry {
        std::string key;  // the name, with a '/' after a folder's so that order is the paths' order
        bool folder;
    };
    struct Folder {
        std::string path;
        std::vector<Entry> entries;
        size_t next = 0;
    };
    void Enter(const std::string& path);

    std::vector<std::string> paths_;
    size_t nextPath_ = 0;
    bool recursive_;
    std::vector<Folder> stack_;
};

// How many files a walk over these paths gives.
size_t CountFiles(const std::vector<std::string>& paths, bool recursive);

}  // namespace sondeur::cli
