/*
 * Puts a fuzz input on disk in a private directory, for code that takes a path. The first
 * WriteInput call creates the directory through Folder and later calls reuse it.
 */
#include "FuzzHost.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace sondeur::fuzz {

namespace {
const std::string& Folder() {
    static const std::string dir = [] {
        std::string tmpl = "/dev/shm/sondeur-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) {
            tmpl = "/tmp/sondeur-fuzz-XXXXXX";
            if (!mkdtemp(tmpl.data())) std::abort();
        }
        return tmpl;
    }();
    return dir;
}
}  // namespace

std::string WriteInput(const uint8_t* data, size_t size, const char* name) {
    std::string path = Folder() + "/" + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    size_t done = 0;
    // write may take fewer bytes than asked, so each turn goes on from done.
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return path;
}

}  // namespace sondeur::fuzz
