// The picture window as a model: shown or hidden, and the picture it holds.
#pragma once
#include <string>

#include "io/Bitmap.h"

namespace sondeur {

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
