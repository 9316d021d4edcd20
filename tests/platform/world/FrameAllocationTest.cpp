// Counts heap allocations across whole frames: a running game must not allocate per frame once
// its objects, sequences and tweens have reached a steady state.
#include <gtest/gtest.h>

#include "support/CountingNew.h"

#include "platform/world/Behaviour.h"
#include "platform/world/World.h"

namespace ys {
namespace {

/// Something like a game component: a looping sequence with waits, a tween restarted from its
/// completion callback, and per-frame work on its transform.
struct Busy : Behaviour {
    int beats = 0;
    void beforeFirstFrame() override {
        startSequence(loop());
        bounce(1.0f);
    }
    void everyFrame() override { transform().setLocalEulerAngles(Vec3(0.0f, world().time() * 30.0f, 0.0f)); }
    Sequence loop() {
        for (;;) {
            co_await seconds(0.05);
            ++beats;
            co_await nextFrame();
        }
    }
    void bounce(float to) {
        world().tweens().scale(transform(), Vec3(to), 0.1f).onComplete([this, to] { bounce(2.0f - to); });
    }
};

/// Restarts a short-lived sequence every frame, as a component reacting to frequent events does.
struct Restarter : Behaviour {
    SequenceHandle run;
    void everyFrame() override { run = restartSequence(run, blink()); }
    Sequence blink() {
        co_await seconds(0.2);
        object().setName("blinked");
    }
};

TEST(FrameAllocations, SteadyStateFramesAllocateNothing) {
    World world;
    for (int i = 0; i < 50; ++i) {
        SceneObject& o = world.createObject("busy");
        o.addComponent<Busy>();
        world.createObject("child", &o).addComponent<Restarter>();
    }
    world.runFrames(120);  // pools and lists grow to their working size

    const long before = test::heapAllocations();
    world.runFrames(600);
    EXPECT_EQ(test::heapAllocations() - before, 0);
    EXPECT_GT(world.findComponent<Busy>()->beats, 10);
}

}  // namespace
}  // namespace ys
