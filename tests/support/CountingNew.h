#pragma once

// Replaces the global operator new and delete of the executable with counting ones, so a test
// or benchmark can assert how many heap allocations a stretch of code makes. Include this header
// in exactly one .cpp file of an executable.

#include <atomic>
#include <cstdlib>
#include <new>

namespace ys::test {

inline std::atomic<long> heapAllocationCount{0};

/// Heap allocations made through operator new since the program started.
inline long heapAllocations() {
    return heapAllocationCount.load(std::memory_order_relaxed);
}

/// Heap allocations made while `run` runs.
template <class F>
long allocationsDuring(F&& run) {
    const long before = heapAllocations();
    run();
    return heapAllocations() - before;
}

}  // namespace ys::test

// GCC pairs the inlined malloc with the matching delete's free and warns about "new" vs "free";
// both halves of the pair are replaced here, so they do match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ys::test::heapAllocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ys::test::heapAllocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

#pragma GCC diagnostic pop
