// The one input file of an analysis: read-only, byte addressed, with a
// buffer underneath so that byte-by-byte reading stays cheap.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "io/Errors.h"

namespace sondeur {

// Raised by Open when the path is not a readable regular file.
struct OpenError : IoError {
    using IoError::IoError;
};

class TInputFile {
public:
    static constexpr int32_t kBufferSize = 1 << 16;
    // Most reads after a seek want a few bytes (a tag's header, the last 128
    // bytes), so the first fill after one is small; sequential fills, and
    // those after a short forward seek, double up to kBufferSize.
    static constexpr int32_t kFirstFill = 1 << 12;
    // Fills start on a page of the page cache, so that none touches a page
    // more than its bytes need.
    static constexpr int64_t kPage = 1 << 12;

    // How the kernel should read ahead for this file: not at all beyond the
    // bytes asked for the analysis, which jumps from the tags to the tail and
    // back; generously for the stream walk, which reads it all in order.
    enum class Access { Random, Sequential };

    TInputFile() = default;
    ~TInputFile();
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    // Opens read-only. Refuses anything but a regular file, without blocking
    // on FIFOs or devices.
    void Open(const std::string& path);
    void Close() noexcept;
    bool IsOpen() const { return fd_ >= 0; }
    // Advice only: a file system that ignores it reads as before. Random
    // turns to sequential by itself once the reads run on through 124 KiB.
    // Sequential asked for (the stream walk, which reads every byte in order)
    // also makes the three blocks one buffer, filled up to kWideFill at a time:
    // a third of the reads for the same bytes.
    void Advise(Access access);
    static constexpr int32_t kWideFill = 3 * kBufferSize;
    // The bytes asked of the kernel since Open, kept after Close.
    int64_t BytesFetched() const { return fetched_; }

    // Positions and sizes are 64-bit: recordings of several GB are common.
    int64_t Size() const { return size_; }
    int64_t Position() const { return pos_; }
    bool Eof() const { return pos_ >= size_; }

    // A negative position fails; a position past the end is allowed, the
    // next read then fails.
    void Seek(int64_t pos) {
        if (pos < 0) throw IoError("Positionnement avant le début du fichier");
        pos_ = pos;
    }
    void Skip(int64_t delta) { Seek(pos_ + delta); }

    uint8_t ReadByte() {
        if (InBuffer()) return buf_[pos_++ - bufStart_];
        return ReadByteSlow();
    }

    // Reads count bytes in one go; fails like ReadByte at the end.
    void Read(uint8_t* dst, int32_t count);

    // Moves to the next byte equal to value, or to the end of the file when
    // none is left; nothing past the end is read. For searches that can pass
    // over every other byte without looking at it.
    void SkipToByte(uint8_t value);
    // Like SkipToByte, but also passes over every byte equal to value whose
    // next byte lacks one of the bits of nextMask. It may stop on a value
    // whose next byte is not in the buffer yet, without looking at it; the
    // caller then tests that pair as any other.
    void SkipToByteFollowedBy(uint8_t value, uint8_t nextMask);

    // For a reader that wants every byte as the walk passes it without
    // reading it twice: the bytes at pos that the buffer holds, n of them at
    // most, in n; nullptr when it holds none. The view lasts until the next read.
    const uint8_t* Buffered(int64_t pos, int32_t& n) const {
        if (pos < bufStart_ || pos >= bufStart_ + bufLen_) return nullptr;
        n = static_cast<int32_t>(std::min<int64_t>(n, bufStart_ + bufLen_ - pos));
        return buf_ + (pos - bufStart_);
    }
    // Reads count bytes at pos straight into dst, the buffer and the
    // position left as they are; fails like Read past the end.
    void ReadApart(int64_t pos, uint8_t* dst, int32_t count);
    // The bytes from pos on are wanted again: a sequential fill that follows
    // the buffer carries those of its last pages in front of the new ones,
    // up to kKeptBytes, rather than let a second read fetch them.
    void Keep(int64_t pos) { keep_ = pos; }
    static constexpr int32_t kKeptBytes = 3 << 14;

private:
    bool InBuffer() const { return pos_ >= bufStart_ && pos_ < bufStart_ + bufLen_; }
    uint8_t ReadByteSlow();
    // Makes the buffer hold the position: a spare block if one does, else a
    // read into the spare used longest ago (the one with the file's last
    // bytes goes last), which then becomes the buffer. The blocks it replaces
    // are kept: the analysis reads the first bytes, the last page or two,
    // then goes back to the first bytes.
    void Fill();
    void FillWide();
    // Past the hole of a sparse file that starts at the position, if any: a
    // hole reads as zeros, so a search for another byte need not read it.
    void SkipHole();
    bool StillWhole() const;
    // Reads count bytes at `at` into dst, past the buffer.
    void ReadDirect(int64_t at, uint8_t* dst, int32_t count);

    int fd_ = -1;
    int64_t size_ = 0;
    int64_t pos_ = 0;
    uint8_t* slab_ = nullptr;  // the three blocks' memory, kept per thread
    uint8_t* buf_ = nullptr;
    int64_t bufStart_ = 0;
    int32_t bufLen_ = 0;
    struct Block {
        uint8_t* data = nullptr;
        int64_t start = 0;
        int32_t len = 0;
    };
    Block spares_[2];  // the most recently used first
    int32_t fillSize_ = kFirstFill;
    int64_t fetched_ = 0;
    bool random_ = false;
    bool wide_ = false;  // the blocks are one buffer
    int64_t keep_ = -1;
    void AdviseKernel(Access access);
    static constexpr int64_t kHoleWorthy = 16 << 20;
    enum class Holes { Unknown, None, Some } holes_ = Holes::Unknown;
};

}  // namespace sondeur
