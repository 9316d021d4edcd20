/*
 * Hands out consecutive numbers from zero, one per call, across threads.
 */
#include "platform/core/TypeSlot.h"

#include <atomic>

namespace ys {

std::uint32_t TypeSlot::next() {
    static std::atomic<std::uint32_t> count{0};
    return count.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace ys
