// The largest single request made through operator new while a probe lives:
// a size read in a file must never reach the allocator unchecked. The test
// binaries replace the global operator new for it (AllocationProbe.cpp).
#pragma once
#include <cstddef>

namespace sondeur::test {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;
    size_t largest() const;
};

}  // namespace sondeur::test
