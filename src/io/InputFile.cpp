#include "io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sondeur {

namespace {
[[noreturn]] void PastEnd() { throw IoError("Lecture au-delà de la fin du fichier"); }

// The offset of the first byte of p[0..n) equal to value whose next byte has
// every bit of mask set, or n - 1 when there is none (n > 0). A search over a
// file without a frame passes over every byte of it here, so blocks of 64
// bytes are tested at once with the compiler's vector types, `Width` bytes
// to a vector.
template <size_t Width>
[[gnu::always_inline]] inline size_t FindPairIn(const uint8_t* p, size_t n, uint8_t value, uint8_t mask) {
    size_t i = 0;
#if defined(__GNUC__)
    typedef uint8_t Bytes __attribute__((vector_size(Width)));
    typedef int8_t Mask __attribute__((vector_size(Width)));
    const Bytes values = Bytes{} + value, masks = Bytes{} + mask;
    for (; i + 64 < n; i += 64) {  // the block's pairs end at p[i + 64]
        Mask hit = {};
        for (size_t k = 0; k < 64; k += Width) {
            Bytes a, b;
            std::memcpy(&a, p + i + k, sizeof a);
            std::memcpy(&b, p + i + k + 1, sizeof b);
            hit |= (a == values) & ((b & masks) == masks);
        }
        uint64_t words[Width / 8], any = 0;
        std::memcpy(words, &hit, sizeof words);
        for (uint64_t w : words) any |= w;
        if (any) break;
    }
#endif
    for (; i + 1 < n; ++i)
        if (p[i] == value && (p[i + 1] & mask) == mask) return i;
    return n - 1;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Twice as fast where the processor has AVX2.
[[gnu::target("avx2")]] size_t FindPairAvx2(const uint8_t* p, size_t n, uint8_t value, uint8_t mask) {
    return FindPairIn<32>(p, n, value, mask);
}
#endif

size_t FindPair(const uint8_t* p, size_t n, uint8_t value, uint8_t mask) {
#if defined(__GNUC__) && defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return FindPairAvx2(p, n, value, mask);
#endif
    return FindPairIn<16>(p, n, value, mask);
}
}  // namespace

void TInputFile::Open(const std::string& path) {
    Close();
    // O_NONBLOCK keeps a FIFO named like an audio file from hanging the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw OpenError("Ouverture impossible : " + std::string(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw OpenError("Ce n'est pas un fichier ordinaire");
    }
    fd_ = fd;
    size_ = st.st_size;
    pos_ = 0;
    bufStart_ = 0;
    bufLen_ = 0;
    fillSize_ = kFirstFill;
    holes_ = Holes::Unknown;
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
    // A walk that seeks forward frame by frame, over less than a fill each
    // time, reads on as sequentially as one that reads every byte.
    const int64_t bufEnd = bufStart_ + bufLen_;
    const bool sequential = bufLen_ > 0 && pos_ >= bufEnd && pos_ - bufEnd < fillSize_;
    fillSize_ = sequential ? std::min(2 * fillSize_, kBufferSize) : kFirstFill;
    int64_t want = std::min<int64_t>(fillSize_, size_ - pos_);
    ssize_t got;
    do {
        got = ::pread(fd_, buf_.get(), static_cast<size_t>(want), pos_);
    } while (got < 0 && errno == EINTR);
    // The size was taken at open; a file that shrinks since then ends here.
    if (got <= 0) throw IoError("Erreur d'entrée/sortie : le fichier a changé pendant la lecture");
    bufStart_ = pos_;
    bufLen_ = static_cast<int32_t>(got);
}

void TInputFile::ReadDirect(uint8_t* dst, int32_t count) {
    if (fd_ < 0) throw IoError("Fichier non ouvert");
    for (int64_t at = pos_; count > 0;) {
        const ssize_t got = ::pread(fd_, dst, static_cast<size_t>(count), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw IoError("Erreur d'entrée/sortie : le fichier a changé pendant la lecture");
        dst += got;
        at += got;
        count -= static_cast<int32_t>(got);
    }
}

uint8_t TInputFile::ReadByteSlow() {
    if (pos_ >= size_) PastEnd();
    Fill();
    return buf_[pos_++ - bufStart_];
}

void TInputFile::Read(uint8_t* dst, int32_t count) {
    if (count <= 0) return;
    if (pos_ + count > size_) PastEnd();
    while (count > 0) {
        // A picture's bytes go straight to their place, not through the buffer.
        if (!InBuffer() && count >= kBufferSize) {
            ReadDirect(dst, count);
            pos_ += count;
            return;
        }
        if (!InBuffer()) Fill();
        int64_t avail = bufStart_ + bufLen_ - pos_;
        int32_t n = static_cast<int32_t>(std::min<int64_t>(avail, count));
        std::memcpy(dst, buf_.get() + (pos_ - bufStart_), static_cast<size_t>(n));
        dst += n;
        pos_ += n;
        count -= n;
    }
}

void TInputFile::SkipHole() {
    // Most files have no hole: they are asked once, and only when a search
    // has a long way to go.
    if (holes_ == Holes::None || size_ - pos_ < kHoleWorthy) return;
    if (holes_ == Holes::Unknown) {
        const off_t hole = ::lseek(fd_, 0, SEEK_HOLE);
        holes_ = hole >= 0 && hole < size_ ? Holes::Some : Holes::None;
        if (holes_ == Holes::None) return;
    }
    const off_t data = ::lseek(fd_, pos_, SEEK_DATA);
    if (data > pos_)
        pos_ = std::min<int64_t>(data, size_);
    else if (data < 0 && errno == ENXIO && StillWhole())  // nothing but a hole up to the end
        pos_ = size_;
}

// A file that shrank since it was opened is read on, so the read fails as it must.
bool TInputFile::StillWhole() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && st.st_size >= size_;
}

void TInputFile::SkipToByte(uint8_t value) {
    while (pos_ < size_) {
        if (!InBuffer() && value != 0) SkipHole();
        if (pos_ >= size_) return;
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

void TInputFile::SkipToByteFollowedBy(uint8_t value, uint8_t nextMask) {
    while (pos_ < size_) {
        if (!InBuffer() && value != 0) SkipHole();
        if (pos_ >= size_) return;
        if (!InBuffer()) Fill();
        const uint8_t* from = buf_.get() + (pos_ - bufStart_);
        const size_t left = static_cast<size_t>(bufStart_ + bufLen_ - pos_);
        const size_t at = FindPair(from, left, value, nextMask);
        pos_ += static_cast<int64_t>(at);
        // A pair, or the buffer's last byte: when it is value, its next byte
        // is for the caller to look at.
        if (at + 1 < left || from[at] == value) return;
        ++pos_;
    }
}

}  // namespace sondeur
