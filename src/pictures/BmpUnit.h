// BMP pictures through stb_image.
#pragma once
#include <cstddef>
#include <cstdint>

#include "io/Bitmap.h"

namespace sondeur {

// Decodes the picture held in `data` into `bitmap`. False, with the bitmap
// untouched, when the picture cannot be decoded or would not fit.
[[nodiscard]] bool DecodeBmp(const uint8_t* data, size_t size, TBitmap& bitmap);

}  // namespace sondeur
