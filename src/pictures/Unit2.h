// The picture window as a model: shown or hidden, and the picture it holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sondeur {

// A plain 24-bit picture, rows top first, each pixel red, green, blue.
struct TBitmap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgb;
    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Every decoded size is held to this: the bytes of a picture's RGB bitmap,
// like every buffer made from a size read in a file, fit in 32 bits.
constexpr int64_t MaxBitmapBytes = INT32_MAX;

inline bool BitmapFits(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && (width == 0 || height <= MaxBitmapBytes / 3 / width);
}

// A bitmap of that size, every pixel white. The size must fit (BitmapFits).
inline TBitmap WhiteBitmap(int32_t width, int32_t height) {
    TBitmap b;
    b.Width = width;
    b.Height = height;
    b.Rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0xFF);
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
