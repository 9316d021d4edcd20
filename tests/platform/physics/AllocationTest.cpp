// Counts heap allocations of physics steps in steady state: bullets taken from a pool, fired
// through enemies and fired again must not allocate once everything has been seen once.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstring>

#include "PhysicsTestSupport.h"
#include "platform/physics/BulletHeap.h"
#include "support/CountingNew.h"

namespace ys::test {
namespace {

TEST(PhysicsAllocations, SteadyStepsAllocateNothing) {
    TestWorld w;
    // Room for the recorded enters is taken up front, so that the growth of this vector is not
    // counted as an allocation of the step.
    w.enters.reserve(4096);
    w.box("Floor", Vec3(0, -0.5f, 20), Vec3(10, 1, 60));
    // Eight enemies in three lanes, x = -1, 0 and 1, at z = 10 to 24, standing in the way of the
    // bullets.
    for (int e = 0; e < 8; ++e) {
        BoxCollider& enemy =
            w.box("Enemy", Vec3(static_cast<float>(e % 3) - 1.0f, 1, 10.0f + static_cast<float>(e) * 2.0f),
                  Vec3(1, 2, 0.3f), true);
        enemy.setCenter(Vec3(0, 0.1f, 0));
        enemy.object().addComponent<Body>().setKinematic(true);
    }
    BoxCollider& rig = w.box("Rig", Vec3(0, 1, 0), Vec3(1), true);
    rig.object().addComponent<Body>().setKinematic(true);
    std::vector<Body*> bullets;
    for (int b = 0; b < 10; ++b) {
        SphereCollider& ball = w.sphere("Bullet", Vec3(0, 1, -50), 0.05f, true);
        Body& body = ball.object().addComponent<Body>();
        body.setUseGravity(false);
        bullets.push_back(&body);
    }
    int shot = 0;
    const auto frame = [&] {
        Transform& t = rig.transform();
        // The rig moves 0.2 a frame and jumps back once past z = 30, so one pass takes about 150
        // frames and the warm-up contains a whole one.
        t.setPosition(t.position().z > 30.0f ? Vec3(0, 1, 0) : t.position() + Vec3(0, 0, 0.2f));
        // Ten bullets take turns, so each is fired again after ten frames, having been switched
        // off and on as a pool does.
        Body& bullet = *bullets[static_cast<std::size_t>(shot++) % bullets.size()];
        bullet.object().setActive(false);
        bullet.object().setActive(true);
        bullet.transform().setPosition(Vec3(static_cast<float>(shot % 3) - 1.0f, 1, 0));
        // Old motion is cleared before the new impulse. The impulse must come last, because
        // switching to kinematic and back leaves a body at rest.
        bullet.setVelocity(Vec3(0));
        bullet.setKinematic(true);
        bullet.setKinematic(false);
        bullet.addForce(Vec3(0, 0, 40), ForceMode::Impulse);
        w.physics().stepOnce();
    };
    // Warm-up: buffers and pools may grow here, before the counters are read.
    for (int i = 0; i < 300; ++i) frame();
    const std::size_t entersBefore = w.enters.size();
    const std::int64_t bulletBefore = BulletHeap::systemAllocations();
    const std::int64_t requestsBefore = BulletHeap::requests();
    // The same 300 frames again, now counted. Bullet's own memory is checked separately through
    // BulletHeap's counters below.
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 300; ++i) frame();
              }),
              0);
    EXPECT_EQ(BulletHeap::systemAllocations() - bulletBefore, 0) << "Bullet took memory from the heap";
    // This and the next check keep the zeros above from passing merely because nothing happened.
    EXPECT_GT(BulletHeap::requests(), requestsBefore) << "Bullet's requests do reach BulletHeap";
    EXPECT_GT(w.enters.size(), entersBefore) << "the steps did deliver enters";
}

/// Sizes and alignments Bullet asks for: from its smallest blocks to pools made at load.
struct BlockCase {
    std::size_t size;
    int alignment;
    // Whether a freed block is held back for the next request of its size, or returned so that the
    // next request costs a system allocation.
    bool kept;
};

class BulletHeapBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BulletHeapBlocks, AreAlignedAndAFreedOneServesTheNextRequest) {
    const BlockCase& c = GetParam();
    TestWorld w;
    // Physics is asked for before the first btAlignedAlloc, so that the requests below are made
    // with it in place.
    w.physics();
    void* first = btAlignedAlloc(c.size, c.alignment);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % static_cast<std::uintptr_t>(c.alignment), 0u);
    // Writes to every requested byte, as a caller is entitled to do.
    std::memset(first, 0xab, c.size);
    btAlignedFree(first);
    const std::int64_t before = BulletHeap::systemAllocations();
    void* second = btAlignedAlloc(c.size, c.alignment);
    // The counter was read after the free, so a kept block adds 0 and any other block adds exactly
    // 1.
    EXPECT_EQ(BulletHeap::systemAllocations() - before, c.kept ? 0 : 1);
    if (c.kept) {
        EXPECT_EQ(second, first);
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % static_cast<std::uintptr_t>(c.alignment), 0u);
    btAlignedFree(second);
}

// The cases sit on both sides of the limits: 1 << 20 bytes is kept and one byte more is not, and a
// block of just 40 bytes is not kept when it asks for an alignment of 64.
INSTANTIATE_TEST_SUITE_P(Cases, BulletHeapBlocks,
                         ::testing::Values(BlockCase{1, 16, true}, BlockCase{16, 16, true},
                                           BlockCase{17, 16, true}, BlockCase{3000, 16, true},
                                           BlockCase{1 << 20, 16, true}, BlockCase{(1 << 20) + 1, 16, false},
                                           BlockCase{40, 64, false}));

}  // namespace
}  // namespace ys::test
