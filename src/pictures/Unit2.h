// The picture window as a model: shown or hidden, and the picture it holds.
#pragma once
#include <cstdint>
#include <string>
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

struct TImage {
    TBitmap Picture;
};

class TForm2 {
public:
    std::string Caption = "Image";
    int Left = 182, Top = 122, Width = 252, Height = 228;
    int ClientWidth = 244, ClientHeight = 194;
    bool Visible = false;
    TImage Image1;
    // Cleared by a front end that reports only whether a picture decodes and
    // its size: the decoders then produce no pixels (Image1 holds the size
    // alone), with the same verdict. A setting, not part of what is shown.
    bool PixelsWanted = true;
    unsigned Revision = 0;  // grows on every change, for front ends

    void Show() {
        Visible = true;
        ++Revision;
    }
    void Hide() {
        Visible = false;
        ++Revision;
    }
    void SetPicture(TBitmap bitmap) {
        Image1.Picture = std::move(bitmap);
        ++Revision;
    }
};

}  // namespace sondeur
