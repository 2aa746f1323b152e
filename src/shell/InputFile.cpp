/*
 * Reads a regular file through a single buffer. Open fixes the size and resets the state; after
 * that pos_ is the logical position, and bufStart_ with bufLen_ tell which bytes are in memory.
 * The reading methods call Fill when pos_ is outside that window, and failures leave as
 * exceptions.
 */
#include "shell/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sondeur {

namespace {
[[noreturn]] void PastEnd() { throw IoError("Lecture au-delà de la fin du fichier"); }
}  // namespace

void TInputFile::Open(const std::string& path) {
    // The old file goes first and fd_ is set after the checks, so a failed Open leaves the object
    // closed.
    Close();
    // O_NONBLOCK keeps a FIFO named like an audio file from hanging the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw OpenError("Ouverture impossible : " + std::string(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw OpenError("Ce n'est pas un fichier ordinaire");
    }
    // Checked before the size is narrowed to int32_t below.
    if (st.st_size > kMaxSize) {
        ::close(fd);
        throw TooLargeError("Fichier de 2 Go ou plus");
    }
    fd_ = fd;
    size_ = static_cast<int32_t>(st.st_size);
    pos_ = 0;
    bufStart_ = 0;
    bufLen_ = 0;
    // The buffer outlives Close and serves the next file.
    if (!buf_) buf_ = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
}

void TInputFile::Close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    pos_ = 0;
    bufLen_ = 0;
}

void TInputFile::Fill() {
    if (fd_ < 0) throw IoError("Fichier non ouvert");
    // Callers make sure that pos_ is before size_: at the end, want would be 0 and the empty read
    // would pass for a changed file.
    int64_t want = std::min<int64_t>(kBufferSize, size_ - pos_);
    ssize_t got;
    do {
        got = ::pread(fd_, buf_.get(), static_cast<size_t>(want), pos_);
    } while (got < 0 && errno == EINTR);
    // The size was taken at open; a file that shrinks since then ends here.
    if (got <= 0) throw IoError("Erreur d'entrée/sortie : le fichier a changé pendant la lecture");
    bufStart_ = pos_;
    // A short read is fine: Read and SkipToByte loop and fill again.
    bufLen_ = static_cast<int32_t>(got);
}

uint8_t TInputFile::ReadByteSlow() {
    if (pos_ >= size_) PastEnd();
    Fill();
    return buf_[pos_++ - bufStart_];
}

void TInputFile::Read(uint8_t* dst, int32_t count) {
    if (count <= 0) return;
    // The whole range is checked first, so a read past the end copies nothing and leaves pos_ in
    // place.
    if (pos_ + count > size_) PastEnd();
    while (count > 0) {
        if (!InBuffer()) Fill();
        int64_t avail = bufStart_ + bufLen_ - pos_;
        int32_t n = static_cast<int32_t>(std::min<int64_t>(avail, count));
        std::memcpy(dst, buf_.get() + (pos_ - bufStart_), static_cast<size_t>(n));
        dst += n;
        pos_ += n;
        count -= n;
    }
}

void TInputFile::SkipToByte(uint8_t value) {
    // When the value does not occur, the position ends at size_ and nothing is thrown.
    while (pos_ < size_) {
        if (!InBuffer()) Fill();
        const uint8_t* from = buf_.get() + (pos_ - bufStart_);
        const size_t left = static_cast<size_t>(bufStart_ + bufLen_ - pos_);
        if (const void* hit = std::memchr(from, value, left)) {
            pos_ += static_cast<const uint8_t*>(hit) - from;
            return;
        }
        pos_ += static_cast<int64_t>(left);
    }
}

}  // namespace sondeur
