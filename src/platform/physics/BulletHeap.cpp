#include "platform/physics/BulletHeap.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <LinearMath/btAlignedAllocator.h>

namespace ys {

namespace {

constexpr std::size_t kHeader = 16;
constexpr std::size_t kSmallest = 16;
/// Blocks up to 1 MiB are kept; larger ones (pools made at load) go straight to the system.
constexpr int kClasses = 17;
constexpr std::uint32_t kDirect = 0xffffffffu;
/// Not the upper half of any user-space pointer, so a block from Bullet's default allocator
/// (which keeps its real address just before the block) is told apart.
constexpr std::uint32_t kMagic = 0x9e3779b1u;

/// Just before every block: where it really starts and which list it returns to.
struct Header {
    void* raw;
    std::uint32_t sizeClass;
    std::uint32_t magic;
};
static_assert(sizeof(Header) == kHeader);

/// Trivially destructible, so blocks Bullet frees from static destructors at exit still find it.
struct State {
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
    std::array<void*, kClasses> free{};
    std::atomic<std::int64_t> requests{0};
    std::atomic<std::int64_t> system{0};
};

State state;

class Guard {
  public:
    Guard() {
        while (state.lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Guard() { state.lock.clear(std::memory_order_release); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

int classOf(std::size_t size) {
    std::size_t block = kSmallest;
    for (int c = 0; c < kClasses; ++c, block <<= 1)
        if (size <= block) return c;
    return -1;
}

Header* headerOf(void* block) {
    return reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader);
}

void* place(void* raw, std::size_t offset, std::uint32_t sizeClass) {
    char* block = static_cast<char*>(raw) + offset;
    Header header{raw, sizeClass, kMagic};
    std::memcpy(block - kHeader, &header, sizeof header);
    return block;
}

void* allocate(std::size_t size, int alignment) {
    state.requests.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment > 0 ? alignment : 1);
    const int sizeClass = align <= kHeader ? classOf(size) : -1;
    if (sizeClass < 0) {
        // Rare and large, or aligned wider than the header keeps blocks: a block of its own.
        state.system.fetch_add(1, std::memory_order_relaxed);
        void* raw = std::malloc(size + align + kHeader);
        if (raw == nullptr) return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(raw) + kHeader;
        const std::uintptr_t aligned = (start + align - 1) / align * align;
        return place(raw, aligned - reinterpret_cast<std::uintptr_t>(raw), kDirect);
    }
    {
        Guard guard;
        if (void* block = state.free[static_cast<std::size_t>(sizeClass)]) {
            std::memcpy(&state.free[static_cast<std::size_t>(sizeClass)], block, sizeof(void*));
            return block;
        }
    }
    state.system.fetch_add(1, std::memory_order_relaxed);
    // malloc's blocks are 16-aligned, and so is everything after the 16-byte header.
    void* raw = std::malloc(kHeader + (kSmallest << sizeClass));
    return raw != nullptr ? place(raw, kHeader, static_cast<std::uint32_t>(sizeClass)) : nullptr;
}

void release(void* block) {
    if (block == nullptr) return;
    Header header{};
    std::memcpy(&header, headerOf(block), sizeof header);
    if (header.magic != kMagic) {
        // Made by Bullet's default allocator before the hooks were in place.
        void* real = nullptr;
        std::memcpy(&real, static_cast<char*>(block) - sizeof(void*), sizeof real);
        std::free(real);
        return;
    }
    if (header.sizeClass == kDirect) {
        std::free(header.raw);
        return;
    }
    Guard guard;
    std::memcpy(block, &state.free[header.sizeClass], sizeof(void*));
    state.free[header.sizeClass] = block;
}

}  // namespace

void BulletHeap::install() {
    static const bool installed = [] {
        btAlignedAllocSetCustomAligned(allocate, release);
        return true;
    }();
    (void)installed;
}

std::int64_t BulletHeap::requests() {
    return state.requests.load(std::memory_order_relaxed);
}

std::int64_t BulletHeap::systemAllocations() {
    return state.system.load(std::memory_order_relaxed);
}

}  // namespace ys
