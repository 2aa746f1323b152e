/*
 * Replaces the global new and delete operators so that, while a shared flag is set, a request
 * through them can raise a shared maximum. The constructor clears that maximum before it arms the
 * flag; the destructor disarms it. Both are global, so overlapping probes share them and the first
 * one destroyed ends the measuring.
 */
#include "support/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> probeArmed{false};
std::atomic<size_t> largestRequest{0};

void* Allocate(size_t n) {
    if (probeArmed.load(std::memory_order_relaxed)) {
        size_t seen = largestRequest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop stops once another thread has stored n or
        // more.
        while (n > seen && !largestRequest.compare_exchange_weak(seen, n)) {
        }
    }
    // malloc(0) may return null, which operator new would report as bad_alloc.
    return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace sondeur::test {

AllocationProbe::AllocationProbe() {
    largestRequest = 0;
    probeArmed = true;
}
AllocationProbe::~AllocationProbe() { probeArmed = false; }
size_t AllocationProbe::largest() const { return largestRequest.load(); }

}  // namespace sondeur::test
