#pragma once

#include <atomic>
#include <cstddef>

namespace quorvel::bench {

// Heap allocations made by the whole program so far; counted by the replaced global operator new
// in AllocationCounter.cpp, which a benchmark program links in.
std::size_t allocationCount();

} // namespace quorvel::bench
