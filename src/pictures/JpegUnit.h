// JPEG pictures through libjpeg.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "io/Bitmap.h"

namespace sondeur {

// Decodes the picture held in `data` into `bitmap`. Without `pixels` it
// decodes only as far as the verdict needs and the bitmap gets the size
// alone; the verdict is the same. False, with the bitmap untouched, when the
// picture cannot be decoded or would not fit. Rows that a truncated picture
// does not reach keep the bitmap's white.
[[nodiscard]] bool DecodeJpeg(const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap);

// DecodeJpeg without its shortcuts for pictures of several scans, whose
// cost follows their bytes: the decoder over the whole size the picture
// claims. What those shortcuts must equal, for the tests and the fuzzer.
[[nodiscard]] bool DecodeJpegWhole(const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap);

// DecodeJpeg's verdict without pixels, from the first `size` bytes of a
// picture alone, or nothing when the decoder needs bytes beyond them to
// reach it (a picture of several scans needs them all). A cover's header is
// a few kilobytes of its hundred: the rest need not be read.
[[nodiscard]] std::optional<bool> JpegVerdictFromPrefix(const uint8_t* data, size_t size, TBitmap& bitmap);

}  // namespace sondeur
