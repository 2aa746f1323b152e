// Turning the command line's paths into the files to analyse, one at a time.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sondeur::batch {

// Each path in turn: a folder, when `recursive`, gives every file below it
// whose extension the viewer accepts, in sorted order of the paths; anything
// else is taken as given. A path given that links to a folder is followed;
// below it, links to folders are not, so the walk never loops. A folder that
// cannot be read, or a link to a file that leads nowhere or round in a loop,
// is skipped and said in the notices; the walk goes on.
//
// Folders are read as the walk reaches them, so memory holds the listings of
// the folders on the way down, not the whole library.
class FileWalk {
public:
    FileWalk(std::vector<std::string> paths, bool recursive);
    // The next file; false once every path has been walked. One thread at a time.
    bool Next(std::string& path);
    // Lists one of the folders that the walk will enter next, so that reading
    // the folders, a good part of the work on small files, is shared among
    // threads; any thread may call it while another walks. False when no
    // folder is waiting, or enough are listed ahead.
    bool ListAhead();
    // What the walk skipped since the last call, each in French; any thread.
    std::vector<std::string> TakeNotices();
    // How many folders could not be read: their files are missing from the
    // run, which then is no success.
    size_t UnreadableFolders() const { return unreadableFolders_.load(std::memory_order_relaxed); }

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
    std::vector<Entry> List(const std::string& path);
    void Notice(std::string text);
    void Announce(const std::string& path, const std::vector<Entry>& entries);
    void Enter(const std::string& path);

    std::vector<std::string> paths_;
    size_t nextPath_ = 0;
    bool recursive_;
    std::vector<Folder> stack_;

    // Folders listed ahead of the walk, at most kMaxAhead of them.
    static constexpr size_t kMaxAhead = 64;
    std::mutex m_;
    std::condition_variable listedCv_;
    std::deque<std::string> ahead_;  // to be listed, the next in the walk's order first
    std::unordered_set<std::string> listing_;
    std::unordered_map<std::string, std::vector<Entry>> listed_;
    std::mutex noticesM_;
    std::vector<std::string> notices_;
    std::atomic<size_t> unreadableFolders_{0};
};

// How many files a walk over these paths gives.
size_t CountFiles(const std::vector<std::string>& paths, bool recursive);

}  // namespace sondeur::batch
