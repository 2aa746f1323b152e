#include "cli/FolderWalk.h"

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
    std::error_code ec;
    fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code se;
        std::string name = it->path().filename().string();
        if (it->is_directory(se) && !it->is_symlink(se)) {
            f.entries.push_back({name + '/', true});
        } else if (it->is_regular_file(se) && AcceptedExtension(name)) {
            f.entries.push_back({std::move(name), false});
        }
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
