#include "cli/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "form/Unit1.h"
#include "io/Errors.h"

namespace fs = std::filesystem;

namespace sondeur::cli {

FileWalk::FileWalk(std::vector<std::string> paths, bool recursive) : paths_(std::move(paths)), recursive_(recursive) {}

namespace {

// A folder's path joined with the name of an entry of it.
std::string Below(const std::string& folder, std::string_view name) {
    std::string below = folder;
    if (below.empty() || below.back() != '/') below += '/';
    below.append(name);
    return below;
}

}  // namespace

std::vector<FileWalk::Entry> FileWalk::List(const std::string& path, int& error) {
    std::vector<Entry> entries;
    error = 0;
    // readdir's entry types spare a stat of each entry: a library is mostly
    // plain files and folders. A link is followed to a file, never to a folder.
    if (DIR* dir = ::opendir(path.c_str())) {
        const int fd = ::dirfd(dir);
        while (const dirent* d = ::readdir(dir)) {
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            unsigned char type = d->d_type;
            struct stat st {};
            if (type == DT_UNKNOWN && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            if (type == DT_DIR) {
                entries.push_back({std::string(name) + '/', true});
                continue;
            }
            if (!AcceptedExtension(name)) continue;
            if (type == DT_LNK) type = ::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            if (type == DT_REG) entries.push_back({std::string(name), false});
        }
        ::closedir(dir);
    } else {
        error = errno;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

// Called with the lock held: the folders below a listed one come next in
// the walk's order, before those already waiting.
void FileWalk::Announce(const std::string& path, const std::vector<Entry>& entries) {
    std::vector<std::string> folders;
    for (const Entry& e : entries)
        if (e.folder) folders.push_back(Below(path, std::string_view(e.key).substr(0, e.key.size() - 1)));
    ahead_.insert(ahead_.begin(), std::make_move_iterator(folders.begin()), std::make_move_iterator(folders.end()));
}

// Called with the lock held. A folder that cannot be read (one deeper than
// the system's longest path, for one) is said, so the run does not pass for whole.
void FileWalk::Unlisted(const std::string& path, int error) {
    if (error != 0) unreadable_.push_back(path + " (" + FrenchReason(error) + ")");
}

std::vector<std::string> FileWalk::Unreadable() {
    std::lock_guard lock(m_);
    return unreadable_;
}

void FileWalk::Enter(const std::string& path) {
    Folder f;
    f.path = path;
    {
        std::unique_lock lock(m_);
        listedCv_.wait(lock, [&] { return !listing_.count(path); });
        if (auto it = listed_.find(path); it != listed_.end()) {
            f.entries = std::move(it->second);
            listed_.erase(it);
        } else {
            // Nobody listed it ahead: the walk does, and it need not be listed again.
            if (auto it = std::find(ahead_.begin(), ahead_.end(), path); it != ahead_.end()) ahead_.erase(it);
            lock.unlock();
            int error = 0;
            f.entries = List(path, error);
            lock.lock();
            Unlisted(path, error);
            Announce(path, f.entries);
        }
    }
    stack_.push_back(std::move(f));
}

bool FileWalk::ListAhead() {
    std::string path;
    {
        std::lock_guard lock(m_);
        if (ahead_.empty() || listed_.size() + listing_.size() >= kMaxAhead) return false;
        path = std::move(ahead_.front());
        ahead_.pop_front();
        listing_.insert(path);
    }
    int error = 0;
    std::vector<Entry> entries = List(path, error);
    {
        std::lock_guard lock(m_);
        Unlisted(path, error);
        Announce(path, entries);
        listed_.emplace(path, std::move(entries));
        listing_.erase(path);
    }
    listedCv_.notify_all();
    return true;
}

bool FileWalk::Next(std::string& path) {
    for (;;) {
        if (stack_.empty()) {
            if (nextPath_ >= paths_.size()) return false;
            const std::string& p = paths_[nextPath_++];
            std::error_code ec;
            if (!recursive_ || !fs::is_directory(fs::symlink_status(p, ec))) {
                path = p;
                return true;
            }
            Enter(p);
            continue;
        }
        Folder& top = stack_.back();
        if (top.next >= top.entries.size()) {
            stack_.pop_back();
            continue;
        }
        const Entry& e = top.entries[top.next++];
        if (e.folder) {
            // May reallocate the stack: `top` and `e` are not used after this.
            Enter(Below(top.path, std::string_view(e.key).substr(0, e.key.size() - 1)));
            continue;
        }
        path = Below(top.path, e.key);
        return true;
    }
}

size_t CountFiles(const std::vector<std::string>& paths, bool recursive) {
    FileWalk walk(paths, recursive);
    size_t n = 0;
    for (std::string p; walk.Next(p);) ++n;
    return n;
}

}  // namespace sondeur::cli
