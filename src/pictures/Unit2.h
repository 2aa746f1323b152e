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
