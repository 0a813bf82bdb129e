#pragma once

#include <atomic>
#include <cstddef>

namespace quorvel::bench {

// Heap use of the whole program through operator new, counted by the replaced global operators
// in AllocationCounter.cpp, which a benchmark program links in. Bytes are the allocator's usable
// sizes, so they include its rounding.
std::size_t allocationCount();  // allocations made so far
std::size_t liveBytes();        // held now
std::size_t peakBytes();        // the most held at once since the last reset
void resetPeakBytes();          // the peak starts again from what is held now

} // namespace quorvel::bench
