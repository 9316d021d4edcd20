// Counts heap allocations across whole frames: playing animators and swinging spring bones must
// not allocate per frame.
#include <gtest/gtest.h>

#include "support/CountingNew.h"

#include "AnimTestSupport.h"
#include "platform/anim/SpringBone.h"

namespace ys {
namespace {

/// Sways its object from side to side, so the spring bones below keep swinging.
struct Sway : Component {
    void everyFrame() override { transform().setPosition(Vec3(std::sin(world().time() * 5.0f), 0.0f, 0.0f)); }
};

TEST(AnimAllocations, LoopingAnimatorsAndSpringBonesAllocateNothingPerFrame) {
    World world;
    for (int i = 0; i < 10; ++i) {
        AnimatorState swing = test::slide("Swing", 0.5f, 0.25f, true);
        AnimationCurve turn;
        turn.path = "Barrel";
        turn.property = AnimatedProperty::LocalRotation;
        turn.keys = {test::key(0.0f, Vec3(0)), test::key(0.25f, Vec3(0, 40, 10)), test::key(0.5f, Vec3(0))};
        swing.curves.push_back(turn);
        swing.events.clear();
        test::Gun gun(world, {swing});
        gun.object->addComponent<Sway>();
        SceneObject& tip = world.createObject("Tip", gun.barrel);
        tip.transform().setLocalPosition(Vec3(0, -1, 0));
        gun.object->addComponent<SpringBone>().bones = {&gun.barrel->transform()};
        gun.animator->play("Swing");
    }
    world.runFrames(60);

    const long before = test::heapAllocations();
    world.runFrames(600);
    EXPECT_EQ(test::heapAllocations() - before, 0);
}

}  // namespace
}  // namespace ys
