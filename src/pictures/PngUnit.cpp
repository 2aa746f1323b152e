#include "pictures/PngUnit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "pictures/pnglib.h"

namespace sondeur {

namespace {

constexpr int kColorTypePalette = 3;
constexpr int kColorTypeGrey = 0;
constexpr png_uint_32 kValidTrns = 16;
constexpr int64_t kLargePicturePixels = int64_t{4} << 20;

// The header of a read, before and after the transforms. Plain data: libpng
// reports its errors by a long jump, and nothing that the jump passes over
// may need a destructor.
struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    size_t rowBytes = 0;
    int passes = 1;
};

// A picture held in memory, read by libpng as it would read a file.
struct PngBytes {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadFromBytes(png_structp png, png_bytep out, size_t length) {
    auto* b = static_cast<PngBytes*>(png_get_io_ptr(png));
    if (length > b->size - b->at) png_error(png, "Read Error");
    std::memcpy(out, b->data + b->at, length);
    b->at += length;
}

// Reads the chunks before the image data, asks for the transforms and
// describes the transformed rows. False when libpng reported an error.
bool ReadPngHeader(png_structp png, png_infop info, PngHeader* h) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_status_fn(png, nullptr);
    png_read_info(png, info);
    png_get_IHDR(png, info, &h->width, &h->height, &h->bitDepth, &h->colorType, nullptr, nullptr, nullptr);

    png_set_invert_alpha(png);
    if (h->colorType == kColorTypePalette && h->bitDepth <= 8) png_set_expand(png);
    if (h->colorType == kColorTypeGrey && h->bitDepth < 8) png_set_expand(png);
    if (png_get_valid(png, info, kValidTrns) == kValidTrns) png_set_expand(png);
    if (h->bitDepth < 8) png_set_packing(png);
    if (h->bitDepth == 16) png_set_swap(png);
    // png_read_image would turn this on itself, with a warning on stderr.
    h->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    png_get_IHDR(png, info, &h->width, &h->height, &h->bitDepth, &h->colorType, nullptr, nullptr, nullptr);
    h->rowBytes = png_get_rowbytes(png, info);
    return true;
}

// Every row of every pass, as png_read_image reads them: into its place in
// `pixels`, or, when no pixels are wanted, each into the same scratch row.
bool ReadPngRows(png_structp png, const PngHeader* h, uint8_t* pixels, uint8_t* scratch) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < h->passes; ++pass)
        for (png_uint_32 y = 0; y < h->height; ++y)
            png_read_row(png, pixels ? pixels + static_cast<size_t>(y) * h->rowBytes : scratch, nullptr);
    return true;
}

bool WritePngRows(png_structp png, png_infop info, FILE* stream, png_uint_32 width, png_uint_32 height,
                  png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, stream);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A large picture (up to 192 MB of pixels within the bound) goes out with
    // one filter at zlib's fastest level: libpng's trial of every filter on
    // every row and the default level take seconds over it.
    if (static_cast<int64_t>(width) * height > kLargePicturePixels) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(png, 1);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// libpng's own handlers write to stderr; a picture that does not decode is
// dropped without a word, so its errors only jump back to the read.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

[[noreturn]] void ReadingFailed() { throw PngError("Error Reading File!"); }

class StreamCloser {
public:
    explicit StreamCloser(FILE* s) : s_(s) {}
    ~StreamCloser() { png_close_file(s_); }
    StreamCloser(const StreamCloser&) = delete;
    StreamCloser& operator=(const StreamCloser&) = delete;

private:
    FILE* s_;
};

class ReaderReleaser {
public:
    ReaderReleaser(png_structp png, png_infop info) : png_(png), info_(info) {}
    ~ReaderReleaser() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    ReaderReleaser(const ReaderReleaser&) = delete;
    ReaderReleaser& operator=(const ReaderReleaser&) = delete;

private:
    png_structp png_;
    png_infop info_;
};

// Inverted alpha: 0 takes the source, 255 keeps the background.
inline uint8_t Blend(uint8_t background, uint8_t source, uint8_t a) {
    if (a == 0) return source;
    if (a == 255) return background;
    return static_cast<uint8_t>((background * a + source * (255 - a)) / 255);
}

inline void PutOpaque(uint8_t* dst, uint8_t r, uint8_t g, uint8_t b) {
    dst[0] = r;
    dst[1] = g;
    dst[2] = b;
}

inline void PutBlended(uint8_t* dst, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    dst[0] = Blend(dst[0], r, a);
    dst[1] = Blend(dst[1], g, a);
    dst[2] = Blend(dst[2], b, a);
}

}  // namespace

namespace {

// The pixel buffer is held whole beside the bitmap it becomes: both count.
bool PngFits(const TPngImage& image) {
    const int64_t rowBytes = static_cast<int64_t>(image.Width) * image.BytesPerPixel;
    if (image.Width <= 0 || image.Height <= 0 || rowBytes <= 0 || image.Height > MaxPicturePixelBytes / rowBytes)
        return false;
    return PictureFits(image.Width, image.Height, rowBytes * image.Height);
}

}  // namespace

void AllocPngBuffers(TPngImage& image) {
    image.Pixels.reset();
    if (!PngFits(image)) return;
    const size_t total = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) *
                         static_cast<size_t>(image.BytesPerPixel);
    // Left uninitialised: libpng fills every row, and a file that lies about
    // its size fails before the pages of the rows it never had are touched.
    image.Pixels.reset(new (std::nothrow) uint8_t[total]);
}

namespace {

// The read once libpng reads the picture: the reader is released before the
// stream (if any) is closed, on every way out.
void ReadPng(png_structp png, png_infop info, bool pixels, TPngImage& image) {
    ReaderReleaser releaseReader(png, info);
    if (!info) ReadingFailed();

    PngHeader h;
    if (!ReadPngHeader(png, info, &h)) ReadingFailed();
    if (h.width == 0 || h.height == 0 || h.width > INT32_MAX || h.height > INT32_MAX) ReadingFailed();
    image.Width = static_cast<int32_t>(h.width);
    image.Height = static_cast<int32_t>(h.height);
    image.BitDepth = h.bitDepth;
    image.ColorType = h.colorType;
    image.BytesPerPixel = static_cast<int32_t>(h.rowBytes / h.width);

    // A header that asks for more than the bound is refused before anything
    // is allocated, pixels wanted or not.
    if (image.BytesPerPixel <= 0 || h.rowBytes != static_cast<size_t>(h.width) * image.BytesPerPixel ||
        !PngFits(image))
        ReadingFailed();

    std::unique_ptr<uint8_t[]> scratch;
    if (pixels) {
        AllocPngBuffers(image);
        if (!image.Pixels) ReadingFailed();
    } else {
        scratch.reset(new (std::nothrow) uint8_t[h.rowBytes]);
        if (!scratch) ReadingFailed();
    }
    if (!ReadPngRows(png, &h, image.Pixels.get(), scratch.get())) ReadingFailed();
}

// libpng allocates what a chunk's length field claims (up to 2 GB) before it
// finds that the data is not there: nothing above the bound is allocated,
// and such a chunk fails as a short one does.
png_voidp BoundedAlloc(png_structp, png_alloc_size_t size) {
    return size > static_cast<png_alloc_size_t>(MaxPicturePixelBytes) ? nullptr : std::malloc(size);
}
void FreeAlloc(png_structp, png_voidp p) { std::free(p); }

// libpng makes a reader only for its own version text.
png_structp MakeReader() {
    return png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning, nullptr, BoundedAlloc,
                                    FreeAlloc);
}

void Compose(TPngImage& image, bool pixels, TBitmap& bitmap) {
    if (!pixels) {
        bitmap = SizeOnly(image.Width, image.Height);
        return;
    }
    TBitmap composed = WhiteBitmap(image.Width, image.Height);
    DrawPngImage(image, composed, 0, 0);
    image.Pixels.reset();
    bitmap = std::move(composed);
}

}  // namespace

void ReadPngFile(const std::string& path, TPngImage& image) {
    FILE* stream = png_open_file(path.c_str(), "rb");
    if (!stream) throw PngError("Error Opening File " + path + "!");
    StreamCloser closeStream(stream);
    png_structp png = MakeReader();
    if (!png) return;
    png_init_io(png, stream);
    ReadPng(png, png_create_info_struct(png), true, image);
}

void ReadPngData(const uint8_t* data, size_t size, bool pixels, TPngImage& image) {
    png_structp png = MakeReader();
    if (!png) return;
    PngBytes bytes{data, size, 0};
    png_set_read_fn(png, &bytes, ReadFromBytes);
    ReadPng(png, png_create_info_struct(png), pixels, image);
}

void DrawPngImage(const TPngImage& image, TBitmap& canvas, int32_t left, int32_t top) {
    if (!image.Pixels) return;
    const int32_t bpp = image.BytesPerPixel;
    const bool wide = image.BitDepth == 16;  // samples low byte first: the high byte is the second
    for (int32_t y = 0; y < image.Height; ++y) {
        const int64_t cy = static_cast<int64_t>(top) + y;
        if (cy < 0 || cy >= canvas.Height) continue;
        const uint8_t* row = image.Row(y);
        for (int32_t x = 0; x < image.Width; ++x) {
            const int64_t cx = static_cast<int64_t>(left) + x;
            if (cx < 0 || cx >= canvas.Width) continue;
            const uint8_t* p = row + static_cast<int64_t>(x) * bpp;
            uint8_t* d = canvas.Rgb.data() + (cy * canvas.Width + cx) * 3;
            switch (bpp) {
                case 1:  // grey
                    PutOpaque(d, p[0], p[0], p[0]);
                    break;
                case 2:
                    if (wide)  // grey of 16 bits
                        PutOpaque(d, p[1], p[1], p[1]);
                    else  // grey, inverted alpha
                        PutBlended(d, p[0], p[0], p[0], p[1]);
                    break;
                case 3:
                    PutOpaque(d, p[0], p[1], p[2]);
                    break;
                case 4:
                    if (wide)  // grey, inverted alpha, 16 bits each
                        PutBlended(d, p[1], p[1], p[1], p[3]);
                    else  // red, green, blue, inverted alpha
                        PutBlended(d, p[0], p[1], p[2], p[3]);
                    break;
                case 6:
                    PutOpaque(d, p[1], p[3], p[5]);
                    break;
                case 8:
                    PutBlended(d, p[1], p[3], p[5], p[7]);
                    break;
                default:
                    break;
            }
        }
    }
}

void LoadPngFile(const std::string& path, TBitmap& bitmap) {
    TPngImage image;
    ReadPngFile(path, image);
    Compose(image, true, bitmap);
}

void LoadPngData(const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap) {
    TPngImage image;
    ReadPngData(data, size, pixels, image);
    Compose(image, pixels, bitmap);
}

namespace {

bool WholeBitmap(const TBitmap& bitmap) {
    return !bitmap.Empty() && bitmap.Rgb.size() == static_cast<size_t>(bitmap.Width) * bitmap.Height * 3;
}

// The umask, read without changing it (umask() would, for every thread, a moment).
mode_t ProcessUmask() {
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        std::fclose(f);
    }
    return mask & 0777;
}

// Writes the PNG into the stream and closes it.
bool WritePngStream(FILE* stream, const TBitmap& bitmap) {
    std::vector<png_bytep> rows(static_cast<size_t>(bitmap.Height));
    for (int32_t y = 0; y < bitmap.Height; ++y)
        rows[y] = const_cast<png_bytep>(bitmap.Rgb.data()) + static_cast<size_t>(y) * bitmap.Width * 3;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info && WritePngRows(png, info, stream, static_cast<png_uint_32>(bitmap.Width),
                                   static_cast<png_uint_32>(bitmap.Height), rows.data());
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (std::fclose(stream) != 0) ok = false;
    return ok;
}

}  // namespace

bool SavePngFile(const std::string& path, const TBitmap& bitmap) {
    if (!WholeBitmap(bitmap)) return false;
    FILE* stream = png_open_file(path.c_str(), "wb");
    if (!stream) return false;
    const bool ok = WritePngStream(stream, bitmap);
    if (!ok) std::remove(path.c_str());
    return ok;
}

bool SavePngFileAtomically(const std::string& path, const TBitmap& bitmap) {
    if (!WholeBitmap(bitmap) || path.empty() || path.back() == '/') return false;
    const size_t slash = path.rfind('/');
    std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".sondeur-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkstemp makes it 0600; a picture is for everyone to read, as the umask allows.
    ::fchmod(fd, 0666 & ~ProcessUmask());
    FILE* stream = ::fdopen(fd, "wb");
    if (!stream) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (!WritePngStream(stream, bitmap) || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace sondeur
