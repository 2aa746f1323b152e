// JPEG pictures through libjpeg.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pictures/Unit2.h"

namespace sondeur {

// Decodes the picture held in `data` into `bitmap`. Without `pixels` it
// decodes only as far as the verdict needs and the bitmap gets the size
// alone; the verdict is the same. False, with the bitmap untouched, when the
// picture cannot be decoded or would not fit. Rows that a truncated picture
// does not reach keep the bitmap's white.
[[nodiscard]] bool DecodeJpeg(const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap);

}  // namespace sondeur
