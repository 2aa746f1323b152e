#include "pictures/BmpUnit.h"

#include <memory>

#include "pictures/PictureBudget.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace sondeur {

bool DecodeBmp(const uint8_t* data, size_t size, TBitmap& bitmap) {
    if (size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, n = 0;
    if (stbi_info_from_memory(data, length, &w, &h, &n) != 1) return false;
    // The decoder reads zeros past the end of short data: the pixels that a
    // header claims have to be there, one bit each at the least, or the
    // picture is refused before anything is made for them. A picture of no
    // pixels is none, however many empty rows it claims (the decoder would
    // walk each of them).
    if (w <= 0 || h <= 0 || !PictureFits(w, h) || static_cast<int64_t>(w) * h > static_cast<int64_t>(size) * 8)
        return false;
    // The decoder's pixels, then the bitmap's copy of them.
    PictureMemoryHold hold;
    hold.Take(int64_t{w} * h * 3 * 2);
    int gotW = 0, gotH = 0;
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(stbi_load_from_memory(data, length, &gotW, &gotH, &n, 3),
                                                               &stbi_image_free);
    if (!pixels || gotW != w || gotH != h) return false;
    TBitmap decoded;
    decoded.Width = w;
    decoded.Height = h;
    decoded.Rgb.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * h * 3);
    bitmap = std::move(decoded);
    return true;
}

}  // namespace sondeur
