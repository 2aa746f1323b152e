// A decoded picture as plain bytes, and the bound on what decoding one may
// hold: below both the decoders and the picture window that shows it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sondeur {

// A plain 24-bit picture, rows top first, each pixel red, green, blue. A
// picture decoded for its size alone has no pixels (Rgb empty).
struct TBitmap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgb;
    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// The most that decoding a picture may hold: 256 MB, Qt's own default limit
// on an image's allocation, for its pixels at 4 bytes each (so 64
// megapixels) together with any buffer of the whole picture that its decoder
// keeps besides them (`wholeBuffer` bytes). A picture that claims more is not
// decoded, pixels wanted or not: a small file must never cost gigabytes.
// Every decoder checks it, on the header alone, before it allocates anything.
constexpr int64_t MaxPicturePixelBytes = int64_t{256} << 20;

// The largest picture frame body taken: the designed 500 000 bytes unless a
// front end raises it (TForm1::PictureBytesLimit), to 16 Mo or to no bound
// but that of decoding.
constexpr int32_t MaxPictureBytes = 500000;
constexpr int32_t LargePictureBytes = 16 << 20;
constexpr int32_t UnboundedPictureBytes = static_cast<int32_t>(MaxPicturePixelBytes);

inline bool PictureFits(int64_t width, int64_t height, int64_t wholeBuffer = 0) {
    if (width < 0 || height < 0 || wholeBuffer < 0 || wholeBuffer > MaxPicturePixelBytes) return false;
    return width == 0 || height <= (MaxPicturePixelBytes - wholeBuffer) / 4 / width;
}

// A bitmap of that size, every pixel white. The size must fit (PictureFits).
inline TBitmap WhiteBitmap(int32_t width, int32_t height) {
    TBitmap b;
    b.Width = width;
    b.Height = height;
    b.Rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0xFF);
    return b;
}

// The size of a picture decoded without its pixels.
inline TBitmap SizeOnly(int32_t width, int32_t height) {
    TBitmap b;
    b.Width = width;
    b.Height = height;
    return b;
}

}  // namespace sondeur
