/*
 * Writes fuzz inputs to files in a directory made on first use and deleted at normal exit.
 * WriteInput gets the directory from Folder, which registers RemoveFolder only once mkdtemp has
 * made it.
 */
#include "FuzzInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace sondeur::fuzz {

namespace {
// Plain storage: the folder goes at exit, after any string would be gone.
char folder[64];

void RemoveFolder() {
    // With an error_code, a filesystem failure is not thrown out of the exit handler.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

const char* Folder() {
    if (!folder[0]) {
        std::strcpy(folder, "/dev/shm/sondeur-fuzz-XXXXXX");
        if (!mkdtemp(folder)) {
            std::strcpy(folder, "/tmp/sondeur-fuzz-XXXXXX");
            if (!mkdtemp(folder)) std::abort();
        }
        std::atexit(RemoveFolder);
    }
    return folder;
}
}  // namespace

std::string WriteInput(const uint8_t* data, size_t size, const char* name) {
    std::string path = std::string(Folder()) + "/" + name;
    // O_TRUNC keeps the tail of a longer earlier input out of a file reused by name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return path;
}

}  // namespace sondeur::fuzz
