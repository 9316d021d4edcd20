// Counts heap allocations across whole frames: running effects must not allocate per frame once
// their storage exists.
#include <gtest/gtest.h>

#include "support/CountingNew.h"

#include "platform/fx/ParticleSystem.h"
#include "platform/fx/Trail.h"
#include "platform/world/World.h"

namespace ys {
namespace {

/// Flies in a circle, so its trail keeps recording and dropping points.
struct Circler : Component {
    void everyFrame() override {
        const float t = world().time();
        transform().setPosition(Vec3(std::cos(t * 3.0f), 0.0f, std::sin(t * 3.0f)) * 4.0f);
    }
};

TEST(FxAllocations, RunningParticlesAndTrailsAllocateNothingPerFrame) {
    World world;
    for (int i = 0; i < 10; ++i) {
        SceneObject& o = world.createObject("Effect");
        o.addComponent<Circler>();
        auto& system = o.addComponent<ParticleSystem>();
        system.maxParticles = 300;
        system.rateOverTime = 400.0f;
        system.startLifetime = 0.5f;
        system.gravityModifier = 1.0f;
        system.colorOverLifetime = true;
        system.bursts = {{0.0f, 50}, {0.3f, 200}};
        system.duration = 1.0f;
        auto& trail = o.addComponent<Trail>();
        trail.time = 0.3f;
        trail.maxPoints = 16;
    }
    world.runFrames(120);

    const long before = test::heapAllocations();
    world.runFrames(600);
    EXPECT_EQ(test::heapAllocations() - before, 0);
    EXPECT_GT(world.findComponent<ParticleSystem>()->particleCount(), 100);
    EXPECT_GT(world.findComponent<Trail>()->points().size(), 3u);
}

}  // namespace
}  // namespace ys
