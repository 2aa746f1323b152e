// The memory that picture decoders of all threads may hold at once. A
// picture bounded on its own is not bounded in number: forty workers that
// each decode a picture of the largest size hold forty times it. A decoder
// reserves its whole buffers before it allocates them, and waits while the
// others hold the rest.
#pragma once
#include <cstdint>

#include "io/Bitmap.h"

namespace sondeur {

// Two pictures of the largest size at once.
constexpr int64_t kPictureBudgetBytes = 2 * MaxPicturePixelBytes;

// Holds `bytes` of the budget (at most the whole of it) from Take, after
// waiting for them if need be, until it goes. Made before the decoder whose
// buffers it stands for, it goes after them.
class PictureMemoryHold {
public:
    PictureMemoryHold() = default;
    ~PictureMemoryHold();
    void Take(int64_t bytes);  // once
    PictureMemoryHold(const PictureMemoryHold&) = delete;
    PictureMemoryHold& operator=(const PictureMemoryHold&) = delete;

private:
    int64_t bytes_ = 0;
};

// What the holds of all threads hold now, and the most they have held at once
// since the process started.
int64_t PictureMemoryHeld();
int64_t PictureMemoryHeldAtMost();

}  // namespace sondeur
