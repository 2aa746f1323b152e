/*
 * Counts the bytes reserved across threads against one budget: Take blocks until its share fits,
 * and the destructor returns it.
 */
#include "pictures/PictureBudget.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace sondeur {

namespace {
std::mutex budgetMutex;
std::condition_variable budgetFreed;
int64_t held = 0, heldAtMost = 0;
}  // namespace

void PictureMemoryHold::Take(int64_t bytes) {
    if (bytes_ != 0) return;
    // Uncut, a request above the budget would wait forever, even with nothing held.
    bytes_ = std::clamp<int64_t>(bytes, 0, kPictureBudgetBytes);
    if (bytes_ == 0) return;
    std::unique_lock lock(budgetMutex);
    budgetFreed.wait(lock, [&] { return held + bytes_ <= kPictureBudgetBytes; });
    held += bytes_;
    heldAtMost = std::max(heldAtMost, held);
}

PictureMemoryHold::~PictureMemoryHold() {
    if (bytes_ == 0) return;
    {
        std::lock_guard lock(budgetMutex);
        held -= bytes_;
    }
    // Waiters want different amounts, so waking just one could pick one that still does not fit.
    budgetFreed.notify_all();
}

int64_t PictureMemoryHeld() {
    std::lock_guard lock(budgetMutex);
    return held;
}

int64_t PictureMemoryHeldAtMost() {
    std::lock_guard lock(budgetMutex);
    return heldAtMost;
}

}  // namespace sondeur
