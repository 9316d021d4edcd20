#pragma once

#include <cstdint>

namespace ys {

/// Where Bullet's memory comes from, through Bullet's allocator hooks. Bullet frees and takes
/// small blocks all through a step (a pair's collision algorithm, a compound's child list, the
/// trees' nodes); here a freed block waits for the next request of its size instead of going
/// back to the system, so once a scene has run a while its steps take nothing from the heap.
/// Blocks are kept for the life of the process.
class BulletHeap {
  public:
    /// Puts the hooks in place, once per process; before the first Bullet object is made.
    static void install();
    /// Blocks Bullet asked for so far.
    [[nodiscard]] static std::int64_t requests();
    /// Of those, the ones that had to come from the system heap.
    [[nodiscard]] static std::int64_t systemAllocations();
};

}  // namespace ys
