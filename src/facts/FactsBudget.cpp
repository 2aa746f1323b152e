#include "facts/FactsBudget.h"

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

namespace sondeur {

namespace {
// Taken a megabyte at a time: a file of a few kilobytes locks once.
constexpr int64_t kStep = int64_t{1} << 20;
// Facts from which their memory is given back: those of a file of many entries.
constexpr int64_t kGivenBackFrom = int64_t{8} << 20;

std::mutex budgetMutex;
std::condition_variable budgetFreed;
int64_t held = 0, heldAtMost = 0;
uint64_t made = 0;
std::multiset<uint64_t> underWay;  // the order of every analysis that holds
}  // namespace

FactsMemoryHold::FactsMemoryHold() : FactsMemoryHold(0) {}

FactsMemoryHold::FactsMemoryHold(uint64_t order) {
    {
        std::lock_guard lock(budgetMutex);
        order_ = order == 0 ? ++made : order;
        underWay.insert(order_);
    }
    alive_ = true;
    detail::factsMeter = this;
}

FactsMemoryHold::~FactsMemoryHold() { Release(); }

void FactsMemoryHold::Release() {
    if (detail::factsMeter == this) detail::factsMeter = nullptr;
    if (!alive_) return;
    {
        std::lock_guard lock(budgetMutex);
        held -= held_;
        underWay.erase(underWay.find(order_));
    }
    alive_ = false;
    held_ = 0;
    // Room again, and another analysis may now be the first.
    budgetFreed.notify_all();
}

void FactsMemoryHold::Grew(int64_t bytes) {
    counted_ += bytes;
    if (counted_ <= held_ || !alive_) return;
    const int64_t want = std::max(kStep, counted_ - held_);
    std::unique_lock lock(budgetMutex);
    budgetFreed.wait(lock, [&] { return held + want <= kFactsBudgetBytes || *underWay.begin() == order_; });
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
