// PNG pictures: decoding through libpng into a pixel buffer, composition of
// the pixels over a bitmap, and writing a bitmap back as a PNG file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "io/Bitmap.h"
#include "io/Errors.h"

namespace sondeur {

// The failures of a PNG read: "Error Opening File <path>!", "Error Reading File!".
struct PngError : SondeurError {
    using SondeurError::SondeurError;
};

// One decoded image. Each load has its own, so loads on several threads never meet.
struct TPngImage {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitDepth = 0;   // as read from the header, then as after the transforms
    int32_t ColorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha
    int32_t BytesPerPixel = 0;
    // The transformed rows, top first, Width * BytesPerPixel bytes each, no gap;
    // alpha samples inverted (0 opaque), 16-bit samples low byte first. None
    // for a picture decoded without its pixels.
    std::unique_ptr<uint8_t[]> Pixels;
    // The first byte of row y. The rows are found by their place: a table of
    // them would cost more than the pixels for a picture one pixel wide.
    uint8_t* Row(int32_t y) const {
        return Pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(Width) * static_cast<size_t>(BytesPerPixel);
    }
};

// Decodes the file into a fresh image and composes it over a white bitmap of
// the image's size. Fails with the failures of ReadPngFile.
void LoadPngFile(const std::string& path, TBitmap& bitmap);

// The same for a picture held in memory. Without `pixels` the picture is
// decoded as far as its verdict needs (every row still goes through the
// decoder, so every failure is met) and the bitmap gets the size alone.
void LoadPngData(const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap);

// Decodes the file into `image`. When libpng cannot make a reader, nothing is
// decoded and the image stays 0 x 0 without a failure.
void ReadPngFile(const std::string& path, TPngImage& image);

// The same for a picture held in memory; without `pixels`, image.Pixels stays empty.
void ReadPngData(const uint8_t* data, size_t size, bool pixels, TPngImage& image);

// Makes the pixel buffer for the image's current size; nothing is made for a
// size of zero or one beyond the bound (PictureFits, the buffer included).
void AllocPngBuffers(TPngImage& image);

// Composes the image onto `canvas` with its top-left pixel at (left, top),
// unscaled; pixels with alpha are blended over what the canvas holds. What
// falls outside the canvas is left out.
void DrawPngImage(const TPngImage& image, TBitmap& canvas, int32_t left, int32_t top);

// Writes the bitmap as an 8-bit RGB PNG file, replacing what the path held.
// Returns false when it cannot be written; no partial file is left then.
[[nodiscard]] bool SavePngFile(const std::string& path, const TBitmap& bitmap);

// The same, made beside the path under a name no one can guess (created
// new, never through a link) and renamed onto it once whole: the path then
// holds the old file or the new one, never half of one, and a link there is
// replaced, not followed.
[[nodiscard]] bool SavePngFileAtomically(const std::string& path, const TBitmap& bitmap);

}  // namespace sondeur
