#include "io/InputFile.h"

#include "io/Processor.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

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
    if (HasAvx2()) return FindPairAvx2(p, n, value, mask);
#endif
    return FindPairIn<16>(p, n, value, mask);
}

// The memory of a reader's three blocks, in one mapping that outlives the
// files of a thread: a library run opens one file after another, and blocks
// taken from the allocator would grow and shrink each thread's heap, one
// mprotect at a time under the process's memory lock, with every file.
constexpr size_t kSlabBytes = 3 * static_cast<size_t>(TInputFile::kBufferSize);

// What the threads that ended left, for the next ones: a thread that ends
// unmapping its memory would stop every other for the change of mappings.
struct SharedSlabs {
    static constexpr size_t kKept = 64;
    std::mutex lock;
    uint8_t* slabs[kKept] = {};
    size_t count = 0;
};
SharedSlabs& Shared() {
    static SharedSlabs* shared = new SharedSlabs;  // never destroyed: threads may end after main
    return *shared;
}

struct SlabPool {
    static constexpr size_t kKept = 2;  // a form and the next one, alive at once
    uint8_t* slabs[kKept] = {};
    size_t count = 0;
    bool closed = false;  // the thread is ending: what comes back goes to the shared pool
    ~SlabPool() {
        closed = true;
        SharedSlabs& shared = Shared();
        const std::lock_guard<std::mutex> hold(shared.lock);
        for (size_t i = 0; i < count; ++i) {
            if (shared.count < SharedSlabs::kKept)
                shared.slabs[shared.count++] = slabs[i];
            else
                ::munmap(slabs[i], kSlabBytes);
        }
        count = 0;
    }
};
thread_local SlabPool tPool;

uint8_t* TakeSlab() {
    if (tPool.count > 0) return tPool.slabs[--tPool.count];
    {
        SharedSlabs& shared = Shared();
        const std::lock_guard<std::mutex> hold(shared.lock);
        if (shared.count > 0) return shared.slabs[--shared.count];
    }
    void* p = ::mmap(nullptr, kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
}

void GiveBack(uint8_t* slab) {
    if (!slab) return;
    if (!tPool.closed && tPool.count < SlabPool::kKept) {
        tPool.slabs[tPool.count++] = slab;
        return;
    }
    SharedSlabs& shared = Shared();
    const std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.count < SharedSlabs::kKept)
        shared.slabs[shared.count++] = slab;
    else
        ::munmap(slab, kSlabBytes);
}
}  // namespace

TInputFile::~TInputFile() {
    Close();
    GiveBack(slab_);
}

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
    for (Block& b : spares_) b.len = 0;
    fillSize_ = kFirstFill;
    fetched_ = 0;
    random_ = false;
    wide_ = false;
    holes_ = Holes::Unknown;
    keep_ = -1;
    if (!slab_) {
        slab_ = TakeSlab();
        buf_ = slab_;
        spares_[0].data = slab_ + kBufferSize;
        spares_[1].data = slab_ + 2 * kBufferSize;
    }
}

void TInputFile::Advise(Access access) {
    if (fd_ < 0) return;
    AdviseKernel(access);
    wide_ = access == Access::Sequential;
    if (wide_) {
        // The slab's blocks lie end to end: the buffer takes the first and
        // runs on over the other two, which hold nothing from here on.
        buf_ = slab_;
        spares_[0].data = slab_ + kBufferSize;
        spares_[1].data = slab_ + 2 * kBufferSize;
        bufLen_ = 0;
        for (Block& b : spares_) b.len = 0;
    }
}

void TInputFile::AdviseKernel(Access access) {
    random_ = access == Access::Random;
    ::posix_fadvise(fd_, 0, 0, random_ ? POSIX_FADV_RANDOM : POSIX_FADV_SEQUENTIAL);
}

void TInputFile::Close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    pos_ = 0;
    bufLen_ = 0;
    for (Block& b : spares_) b.len = 0;
}

void TInputFile::Fill() {
    if (fd_ < 0) throw IoError("Fichier non ouvert");
    // The buffer goes to the front of the spares; the one that becomes the
    // buffer leaves its place.
    auto use = [this](Block* b) {
        std::swap(buf_, b->data);
        std::swap(bufStart_, b->start);
        std::swap(bufLen_, b->len);
        std::rotate(spares_, b, b + 1);
    };
    if (wide_) return FillWide();
    for (Block& b : spares_)
        if (pos_ >= b.start && pos_ < b.start + b.len) {
            use(&b);
            // Coming back to a block is a seek: a fill past it is a first one.
            fillSize_ = kFirstFill / 2;
            return;
        }
    // A walk that seeks forward frame by frame, over less than a fill each
    // time, reads on as sequentially as one that reads every byte.
    const int64_t bufEnd = bufStart_ + bufLen_;
    const bool sequential = bufLen_ > 0 && pos_ >= bufEnd && pos_ - bufEnd < fillSize_;
    fillSize_ = sequential ? std::min(2 * fillSize_, kBufferSize) : kFirstFill;
    // A run of fills that has grown to the largest is a scan (a search
    // through junk, a long tag): from here on the kernel may read ahead.
    if (sequential && fillSize_ == kBufferSize && random_) AdviseKernel(Access::Sequential);
    // From the start of the position's page: the bytes before it come with
    // that page anyway, and the fill ends on a page's end.
    const int64_t from = pos_ - pos_ % kPage;
    int64_t want = std::min<int64_t>(fillSize_, size_ - from);
    // Up to a kept block at most: its bytes are not read again.
    for (const Block& b : spares_)
        if (b.len > 0 && b.start > from && b.start < from + want) want = b.start - from;
    // The block used longest ago goes, unless it holds the last bytes: every
    // reader of a file comes back to its end, for the tags there.
    Block* victim = &spares_[std::size(spares_) - 1];
    if (victim->len > 0 && victim->start + victim->len == size_) --victim;
    ssize_t got;
    do {
        got = ::pread(fd_, victim->data, static_cast<size_t>(want), from);
    } while (got < 0 && errno == EINTR);
    // The size was taken at open; a file that shrinks since then ends here.
    if (got <= 0 || from + got <= pos_)
        throw IoError("Erreur d'entrée/sortie : le fichier a changé pendant la lecture");
    fetched_ += got;
    victim->start = from;
    victim->len = static_cast<int32_t>(got);
    use(victim);
}

// The same growth of fills as the blocks', up to kWideFill, into the one buffer.
void TInputFile::FillWide() {
    const int64_t bufEnd = bufStart_ + bufLen_;
    const bool sequential = bufLen_ > 0 && pos_ >= bufEnd && pos_ - bufEnd < fillSize_;
    fillSize_ = sequential ? std::min(2 * fillSize_, kWideFill) : kFirstFill;
    const int64_t from = pos_ - pos_ % kPage;
    // The buffer starts on a page and, short of the file's end, ends on one:
    // the pages kept stay in front of the fill that follows them.
    int64_t kept = 0;
    if (keep_ >= bufStart_ && keep_ < bufEnd && from == bufEnd) {
        const int64_t keptFrom = keep_ - keep_ % kPage;
        if (bufEnd - keptFrom <= kKeptBytes) kept = bufEnd - keptFrom;
    }
    if (kept > 0) std::memmove(buf_, buf_ + (bufEnd - kept - bufStart_), static_cast<size_t>(kept));
    const int64_t want = std::min<int64_t>({fillSize_, kWideFill - kept, size_ - from});
    ssize_t got;
    do {
        got = ::pread(fd_, buf_ + kept, static_cast<size_t>(want), from);
    } while (got < 0 && errno == EINTR);
    if (got <= 0 || from + got <= pos_)
        throw IoError("Erreur d'entrée/sortie : le fichier a changé pendant la lecture");
    fetched_ += got;
    bufStart_ = from - kept;
    bufLen_ = static_cast<int32_t>(kept + got);
}

void TInputFile::ReadDirect(int64_t at, uint8_t* dst, int32_t count) {
    if (fd_ < 0) throw IoError("Fichier non ouvert");
    while (count > 0) {
        const ssize_t got = ::pread(fd_, dst, static_cast<size_t>(count), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw IoError("Erreur d'entrée/sortie : le fichier a changé pendant la lecture");
        fetched_ += got;
        dst += got;
        at += got;
        count -= static_cast<int32_t>(got);
    }
}

void TInputFile::ReadApart(int64_t pos, uint8_t* dst, int32_t count) {
    if (count <= 0) return;
    if (pos < 0 || pos + count > size_) PastEnd();
    ReadDirect(pos, dst, count);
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
            ReadDirect(pos_, dst, count);
            pos_ += count;
            return;
        }
        if (!InBuffer()) Fill();
        int64_t avail = bufStart_ + bufLen_ - pos_;
        int32_t n = static_cast<int32_t>(std::min<int64_t>(avail, count));
        std::memcpy(dst, buf_ + (pos_ - bufStart_), static_cast<size_t>(n));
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
        const uint8_t* from = buf_ + (pos_ - bufStart_);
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
        const uint8_t* from = buf_ + (pos_ - bufStart_);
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
