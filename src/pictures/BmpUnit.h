// BMP pictures through stb_image.
#pragma once
#include <string>

#include "pictures/Unit2.h"

namespace sondeur {

// Decodes the file into `bitmap`. False, with the bitmap untouched, when the
// file cannot be opened or decoded or its picture would not fit.
[[nodiscard]] bool LoadBmpFile(const std::string& path, TBitmap& bitmap);

}  // namespace sondeur
