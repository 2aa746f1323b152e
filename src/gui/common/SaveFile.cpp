/*
 * Writes a file through a temporary one in the same folder and renames it over the target.
 * SaveWhole runs in a fixed order: create, set permissions, let the callback write, flush to disk,
 * close, rename. A failure after creation removes the temporary and returns a French reason, and
 * the target is touched only by the final rename.
 */
#include "gui/common/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sondeur::gui {

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // A single write may take only part of the data, so the loop goes on from done until
        // nothing is left.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string SaveWhole(const std::string& target, const std::function<bool(const std::string& path, int fd)>& write) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return "le nom du fichier est vide";

    struct stat existing {};
    const bool replaces = ::stat(target.c_str(), &existing) == 0;
    if (replaces && S_ISDIR(existing.st_mode)) return FrenchReason(EISDIR);

    // A hidden name of the same folder, so the rename never crosses a disk.
    std::string temporary = (slash == std::string::npos ? std::string() : folder) + "." + name + ".XXXXXX";
    // mkstemp replaces the six X in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(temporary.begin(), temporary.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        // Some folders that exist make no file at all, /proc for one, and
        // say so as if they were missing.
        const int error = errno;
        struct stat place {};
        if (error == ENOENT && ::stat(folder.c_str(), &place) == 0 && S_ISDIR(place.st_mode))
            return "le dossier n'accepte pas de nouveaux fichiers";
        return FrenchReason(error);
    }
    temporary.assign(buffer.data());

    // The error arrives by value, read before close and unlink can overwrite errno.
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return FrenchReason(error);
    };
    // The replaced file's permissions, or those of a new file under the umask.
    mode_t mode = 0;
    if (replaces) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(errno);
    // Cleared so that a callback failing without an errno is reported as EIO, not as some earlier
    // error.
    errno = 0;
    if (!write(temporary, fd)) return fail(errno ? errno : EIO);
    if (::fsync(fd) != 0) return fail(errno);
    // Not through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return FrenchReason(error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return FrenchReason(error);
    }
    return "";
}

}  // namespace sondeur::gui
