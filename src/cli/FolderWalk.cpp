#include "cli/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "form/Unit1.h"

namespace fs = std::filesystem;

namespace sondeur::cli {

FileWalk::FileWalk(std::vector<std::string> paths, bool recursive) : paths_(std::move(paths)), recursive_(recursive) {}

void FileWalk::Enter(const std::string& path) {
    Folder f;
    f.path = path;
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
                f.entries.push_back({std::string(name) + '/', true});
                continue;
            }
            if (!AcceptedExtension(name)) continue;
            if (type == DT_LNK) type = ::fstatat(fd, name, &st, 0) == 0 && S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            if (type == DT_REG) f.entries.push_back({std::string(name), false});
        }
        ::closedir(dir);
    }
    std::sort(f.entries.begin(), f.entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    stack_.push_back(std::move(f));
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
        std::string below = top.path;
        if (below.empty() || below.back() != '/') below += '/';
        if (e.folder) {
            below.append(e.key, 0, e.key.size() - 1);
            Enter(below);  // may reallocate the stack: `top` and `e` are not used after this
            continue;
        }
        path = below + e.key;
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
