// The picture window as a model: shown or hidden, and the picture it holds.
#pragma once
#include <cstdint>
#include <functional>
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
    int64_t PictureBytes = 0;  // the size of the picture Image1 holds, as the file stores it
    // Cleared by a front end that reports only whether a picture decodes and
    // its size: the decoders then produce no pixels (Image1 holds the size
    // alone), with the same verdict. A setting, not part of what is shown.
    bool PixelsWanted = true;
    // Cleared by a front end that looks at the pixels once, after its last
    // file (--save-picture): an analysis then leaves them to be made, and a
    // window replaced by the next one never makes them.
    bool PixelsAfterEachAnalysis = true;
    unsigned Revision = 0;  // grows on every change, for front ends

    void Show() {
        Visible = true;
        ++Revision;
    }
    void Hide() {
        Visible = false;
        ++Revision;
    }
    void SetPicture(TBitmap bitmap, int64_t bytes = 0) {
        Image1.Picture = std::move(bitmap);
        PictureBytes = bytes;
        pendingPixels_ = nullptr;
        ++Revision;
    }
    // A picture whose verdict is known and whose pixels are made only when
    // they are looked at (ResolvePixels): a file of many pictures pays for the
    // pixels of the one left shown, not of every one it replaces.
    void SetPendingPicture(TBitmap sizeOnly, int64_t bytes, std::function<TBitmap()> pixels) {
        SetPicture(std::move(sizeOnly), bytes);
        pendingPixels_ = std::move(pixels);
    }
    // Before the picture is shown or saved: at the end of an analysis, and
    // before a box stands over the window.
    void ResolvePixels() {
        if (!pendingPixels_) return;
        const auto pixels = std::move(pendingPixels_);
        pendingPixels_ = nullptr;
        Image1.Picture = pixels();
        ++Revision;
    }

private:
    std::function<TBitmap()> pendingPixels_;
};

}  // namespace sondeur
