/*
 * Replaces the global operator new and delete with wrappers around malloc and free that keep three
 * relaxed atomic counters: calls made, bytes held now and the most bytes held since the last
 * reset. Each block is measured with malloc_usable_size, so allocation adds and release subtracts
 * the same figure without storing the requested size. The query functions only read these
 * counters, and resetPeakBytes lowers the peak to the bytes held now.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
// Counted before malloc runs, so failed allocations are counted too.
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

// Null when the heap is out of memory.
void* allocate(std::size_t size) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request becomes one byte, because malloc(0) may return null, which would be
    // taken as out of memory.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory)
        return nullptr;
    const std::size_t bytes = malloc_usable_size(memory);
    const std::size_t now = live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::size_t highest = peak.load(std::memory_order_relaxed);
    // compare_exchange_weak reloads highest when it fails, so the loop ends once the store
    // succeeds or another thread has already stored a peak of at least now.
    while (now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
    }
    return memory;
}

void* allocateOrThrow(std::size_t size)
{
    if (void* memory = allocate(size))
        return memory;
    throw std::bad_alloc();
}

void release(void* memory) noexcept
{
    if (!memory)
        return;
    // The size must be read before free, while the block still belongs to the allocator.
    live.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
    std::free(memory);
}
} // namespace

std::size_t quorvel::bench::allocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

std::size_t quorvel::bench::liveBytes()
{
    return live.load(std::memory_order_relaxed);
}

std::size_t quorvel::bench::peakBytes()
{
    return peak.load(std::memory_order_relaxed);
}

void quorvel::bench::resetPeakBytes()
{
    peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// Every form that frees with release, the nothrow ones (Qt uses them) included: memory from the
// runtime's own operator new must never reach std::free.
void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory); }
