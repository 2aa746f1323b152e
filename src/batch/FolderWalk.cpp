/*
 * Walks the given paths depth first with an explicit stack, one folder listing per level, so that
 * Next can return at each file and resume there. Other threads may read folders early through
 * ListAhead: a path moves from ahead_ to listing_ to listed_, and Enter takes the finished listing
 * onto the stack, or reads the folder itself. m_ guards those three containers and is released
 * during directory reads; stack_ and nextPath_ are touched by the walking thread alone.
 */
#include "batch/FolderWalk.h"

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

namespace sondeur::batch {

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

std::vector<FileWalk::Entry> FileWalk::List(const std::string& path) {
    std::vector<Entry> entries;
    // readdir's entry types spare a stat of each entry: a library is mostly
    // plain files and folders. A link is followed to a file, never to a folder.
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        // Saved at once, since building the notice may change errno. The listing then comes back
        // empty, so callers need no error path.
        const int error = errno;
        Notice("dossier illisible : " + path + " (" + FrenchReason(error) + ")");
        unreadableFolders_.fetch_add(1, std::memory_order_relaxed);
    }
    if (dir) {
        const int fd = ::dirfd(dir);
        while (const dirent* d = ::readdir(dir)) {
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            unsigned char type = d->d_type;
            struct stat st {};
            // Some file systems leave the type unknown. Not following links here keeps a link to a
            // folder a link, so the walk does not descend into it.
            if (type == DT_UNKNOWN && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            if (type == DT_DIR) {
                // The slash takes part in the sort below: "a-b/" comes before "a/", as "a-b/x"
                // does before "a/x", while the bare names would sort the other way.
                entries.push_back({std::string(name) + '/', true});
                continue;
            }
            // Tested after folders, which need no extension, and before links are resolved, so a
            // link with another extension costs no further stat and gives no notice.
            if (!AcceptedExtension(name)) continue;
            if (type == DT_LNK) {
                if (::fstatat(fd, name, &st, 0) != 0) {
                    const int error = errno;
                    Notice((error == ELOOP ? "lien en boucle ignoré : " : "lien sans cible ignoré : ") + Below(path, name));
                    continue;
                }
                type = S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_REG) entries.push_back({std::string(name), false});
        }
        ::closedir(dir);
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
    // With b waiting, listing a with folders x and y gives a/x, a/y, b.
    ahead_.insert(ahead_.begin(), std::make_move_iterator(folders.begin()), std::make_move_iterator(folders.end()));
}

void FileWalk::Enter(const std::string& path) {
    Folder f;
    f.path = path;
    {
        std::unique_lock lock(m_);
        // ListAhead takes a path out of listing_ in the same locked section that fills listed_, so
        // after this wait the listing is found there and not read twice.
        listedCv_.wait(lock, [&] { return !listing_.count(path); });
        if (auto it = listed_.find(path); it != listed_.end()) {
            f.entries = std::move(it->second);
            listed_.erase(it);
        } else {
            // Nobody listed it ahead: the walk does, and it need not be listed again.
            if (auto it = std::find(ahead_.begin(), ahead_.end(), path); it != ahead_.end()) ahead_.erase(it);
            lock.unlock();
            f.entries = List(path);
            lock.lock();
            Announce(path, f.entries);
        }
    }
    stack_.push_back(std::move(f));
}

bool FileWalk::ListAhead() {
    std::string path;
    {
        std::lock_guard lock(m_);
        // Listings under way count too: 60 finished and 4 being read reach the limit of 64.
        if (ahead_.empty() || listed_.size() + listing_.size() >= kMaxAhead) return false;
        path = std::move(ahead_.front());
        ahead_.pop_front();
        listing_.insert(path);
    }
    std::vector<Entry> entries = List(path);
    {
        std::lock_guard lock(m_);
        // Must come before the entries are moved into listed_.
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
            // A missing path is also returned as given, with no extension test; `ec` keeps the
            // status call from throwing for it.
            if (!recursive_ || !fs::is_directory(fs::status(p, ec))) {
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
        // Advanced before a subfolder is entered, so that once that one is popped this folder
        // resumes at the following entry.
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

void FileWalk::Notice(std::string text) {
    std::lock_guard lock(noticesM_);
    notices_.push_back(std::move(text));
}

std::vector<std::string> FileWalk::TakeNotices() {
    std::lock_guard lock(noticesM_);
    return std::exchange(notices_, {});
}

size_t CountFiles(const std::vector<std::string>& paths, bool recursive) {
    FileWalk walk(paths, recursive);
    size_t n = 0;
    for (std::string p; walk.Next(p);) ++n;
    return n;
}

}  // namespace sondeur::batch
