// The memory that the facts of all threads may hold at once, beside the
// pictures'. A file's facts are bounded on their own (kMaxFactEntries), not
// in number: sixty-four workers on files of many entries would hold
// sixty-four times them. A hold counts what its thread's structures grow by
// and takes it from the budget in steps, waiting while the others hold the
// rest; the analysis first in order never waits, so one always ends.
#pragma once
#include <cstdint>

namespace sondeur {

inline constexpr int64_t kFactsBudgetBytes = int64_t{192} << 20;

class FactsMemoryHold;
namespace detail {
inline thread_local FactsMemoryHold* factsMeter = nullptr;
}

// Made on the thread of an analysis, before its facts, and gone after them:
// meanwhile what the thread's structures grow by is counted in it. `order`
// is the file's place in the run (the one first in order never waits);
// without it, the order in which holds are made.
class FactsMemoryHold {
public:
    FactsMemoryHold();
    explicit FactsMemoryHold(uint64_t order);
    ~FactsMemoryHold();
    FactsMemoryHold(const FactsMemoryHold&) = delete;
    FactsMemoryHold& operator=(const FactsMemoryHold&) = delete;

    // The structures grew by that much; may wait for room.
    void Grew(int64_t bytes);
    int64_t Counted() const { return counted_; }
    // Once the facts it counted are gone: when they were large, gives the
    // memory they leave free back to the system. The allocator would keep it
    // in the thread's arena, and each worker that met a large file would hold
    // that much for the rest of the run.
    void GiveBack() const;

private:
    void Release();  // gives back what it held

    uint64_t order_ = 0;
    bool alive_ = false;
    int64_t counted_ = 0;   // what the thread's structures grew by
    int64_t held_ = 0;      // of the budget
};

// Counts bytes that a structure of facts took, in the thread's hold if any.
inline void CountFactBytes(int64_t bytes) {
    if (FactsMemoryHold* h = detail::factsMeter) h->Grew(bytes);
}

// What the holds of all threads hold now, and the most they held at once.
int64_t FactsMemoryHeld();
int64_t FactsMemoryHeldAtMost();

}  // namespace sondeur
