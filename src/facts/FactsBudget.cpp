#include "facts/FactsBudget.h"

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace sondeur {

namespace {
// Taken a megabyte at a time: a file of a few kilobytes locks once.
constexpr int64_t kStep = int64_t{1} << 20;
// Facts from which their memory is given back: those of a file of many entries.
constexpr int64_t kGivenBackFrom = int64_t{8} << 20;

// Every analysis takes the lock as it begins and ends: what it does under it
// is short and allocates nothing, so that the workers of a library of small
// files do not queue on it.
std::mutex budgetMutex;
std::condition_variable budgetFreed;
int64_t held = 0, heldAtMost = 0;
uint64_t made = 0;
int waiting = 0;                  // analyses waiting for room
std::vector<uint64_t> underWay;  // the order of every analysis that holds, sorted

void Begin(uint64_t order) {
    if (underWay.capacity() == 0) underWay.reserve(256);
    underWay.insert(std::upper_bound(underWay.begin(), underWay.end(), order), order);
}

void End(uint64_t order) { underWay.erase(std::lower_bound(underWay.begin(), underWay.end(), order)); }
}  // namespace

FactsMemoryHold::FactsMemoryHold() : FactsMemoryHold(0) {}

FactsMemoryHold::FactsMemoryHold(uint64_t order) {
    {
        std::lock_guard lock(budgetMutex);
        order_ = order == 0 ? ++made : order;
        Begin(order_);
    }
    alive_ = true;
    detail::factsMeter = this;
}

FactsMemoryHold::~FactsMemoryHold() { Release(); }

void FactsMemoryHold::Release() {
    if (detail::factsMeter == this) detail::factsMeter = nullptr;
    if (!alive_) return;
    bool wake;
    {
        std::lock_guard lock(budgetMutex);
        held -= held_;
        End(order_);
        wake = waiting > 0;
    }
    alive_ = false;
    held_ = 0;
    // Room again, and another analysis may now be the first: said to those who wait, if any.
    if (wake) budgetFreed.notify_all();
}

void FactsMemoryHold::Grew(int64_t bytes) {
    counted_ += bytes;
    if (counted_ <= held_ || !alive_) return;
    const int64_t want = std::max(kStep, counted_ - held_);
    std::unique_lock lock(budgetMutex);
    ++waiting;
    budgetFreed.wait(lock, [&] { return held + want <= kFactsBudgetBytes || underWay.front() == order_; });
    --waiting;
    held += want;
    held_ += want;
    heldAtMost = std::max(heldAtMost, held);
}

void FactsMemoryHold::GiveBack() const {
    if (counted_ >= kGivenBackFrom) malloc_trim(0);
}

int64_t FactsMemoryHeld() {
    std::lock_guard lock(budgetMutex);
    return held;
}

int64_t FactsMemoryHeldAtMost() {
    std::lock_guard lock(budgetMutex);
    return heldAtMost;
}

}  // namespace sondeur
