// Heap allocations of tweens in steady state, counted by a replaced global operator new.

#include <gtest/gtest.h>

#include "support/CountingNew.h"

#include <memory>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/sequence/Sequencer.h"
#include "platform/tween/TweenEngine.h"
#include "platform/world/World.h"

namespace ys {
namespace {

using test::allocationsDuring;

/// Keeps one target busy for ever: each tween's completion starts the next, the way the game
/// chains pulses and counters, with callbacks capturing one or two pointers.
struct Pulse {
    Pulse(TweenEngine& engine, Transform& target) : tweens(&engine), transform(&target) {}

    void again() {
        up = !up;
        tweens->scale(*transform, Vec3(up ? 1.5f : 1.0f), 0.1f).ease(Ease::OutBack).onComplete([this] {
            again();
        });
    }
    void countAgain() {
        tweens->integer(count, &transform->object(), count == 0 ? 100 : 0, 0.15f)
            .onComplete([engine = tweens, self = this] {
                engine->kill(&self->count);
                self->countAgain();
            });
    }
    void fillAgain() {
        tweens->floatValue(&fill, nullptr, 0.0f, 1.0f, 0.25f, [this](float f) { fill = f; })
            .snap(up)
            .onComplete([this] { fillAgain(); });
    }

    TweenEngine* tweens;
    Transform* transform;
    int count = 0;
    float fill = 0.0f;
    bool up = false;
};

TEST(TweenAllocation, SteadyStateFramesAllocateNothing) {
    World world;
    FrameClock clock;
    TweenEngine tweens(clock);
    std::vector<std::unique_ptr<Pulse>> pulses;
    for (int i = 0; i < 100; ++i) {
        auto& pulse =
            *pulses.emplace_back(std::make_unique<Pulse>(tweens, world.createObject("o").transform()));
        pulse.again();
        pulse.countAgain();
        pulse.fillAgain();
        tweens.moveX(*pulse.transform, 5.0f, 1000.0f);
        tweens.rotateEuler(*pulse.transform, Vec3(0.0f, 350.0f, 0.0f), 1000.0f);
    }
    const auto frame = [&] {
        clock.delta = ticksPerFrame(60);
        clock.now += clock.delta;
        ++clock.frame;
        tweens.advance();
    };
    // Long enough for every chain to have turned over several times, so the pool is at its size.
    for (int i = 0; i < 120; ++i) frame();
    ASSERT_EQ(tweens.activeCount(), 500u);

    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 600; ++i) frame();
              }),
              0);
    EXPECT_EQ(tweens.activeCount(), 500u);
}

TEST(TweenAllocation, MakingTweensInAGrownPoolAllocatesNothing) {
    World world;
    FrameClock clock;
    TweenEngine tweens(clock);
    Transform& t = world.createObject("o").transform();
    int counter = 0;
    const auto burst = [&] {
        for (int i = 0; i < 200; ++i) {
            tweens.move(t, Vec3(1.0f), 0.5f).onComplete([&t, &counter] { counter += t.position().x > 0.0f; });
            tweens.integer(counter, &t.object(), 10, 0.5f);
        }
        tweens.kill(&t);
        tweens.kill(&counter);
    };
    burst();
    EXPECT_EQ(allocationsDuring(burst), 0);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

}  // namespace
}  // namespace ys
