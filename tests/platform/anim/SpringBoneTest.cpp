#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/anim/SpringBone.h"
#include "platform/world/World.h"

namespace ys {
namespace {

/// A body with a two-bone tail hanging down, ending in a tip.
struct Tail {
    explicit Tail(World& world) {
        body = &world.createObject("Body");
        upper = &world.createObject("Upper", body);
        lower = &world.createObject("Lower", upper);
        lower->transform().setLocalPosition(Vec3(0, -1, 0));
        tip = &world.createObject("Tip", lower);
        tip->transform().setLocalPosition(Vec3(0, -1, 0));
        spring = &body->addComponent<SpringBone>();
        spring->bones = {&upper->transform(), &lower->transform()};
    }
    SceneObject* body;
    SceneObject* upper;
    SceneObject* lower;
    SceneObject* tip;
    SpringBone* spring;

    /// How far the upper bone is turned from its rest pose, in degrees.
    [[nodiscard]] float swing() const {
        const float d = std::abs(glm::dot(upper->transform().localRotation(), Quat(1, 0, 0, 0)));
        return glm::degrees(2.0f * std::acos(std::min(1.0f, d)));
    }
};

TEST(SpringBone, LagsBehindAMoveThenSettlesBackToRest) {
    World world;
    Tail tail(world);
    world.runFrames(10);
    EXPECT_LT(tail.swing(), 1e-3f) << "at rest it stays at rest";

    tail.body->transform().setPosition(Vec3(1, 0, 0));
    world.runFrame();
    EXPECT_GT(tail.swing(), 5.0f);
    EXPECT_LT(tail.tip->transform().position().x, 1.0f) << "the tip trails behind the move";

    float largest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        world.runFrame();
        largest = std::max(largest, tail.swing());
    }
    EXPECT_GT(largest, 5.0f);
    world.runFor(5.0);
    EXPECT_LT(tail.swing(), 0.5f);
    EXPECT_NEAR(tail.tip->transform().position().x, 1.0f, 0.02f);
    EXPECT_NEAR(tail.tip->transform().position().y, -2.0f, 0.02f);
}

TEST(SpringBone, GravityBendsASidewaysChainDown) {
    World world;
    Tail tail(world);
    tail.body->transform().setLocalEulerAngles(Vec3(0, 0, 90));  // the tail now points along +x
    tail.spring->gravity = Vec3(0, -40, 0);
    world.runFor(4.0);
    const Vec3 tip = tail.tip->transform().position();
    EXPECT_LT(tip.y, -0.2f) << "pulled below the horizontal";
    EXPECT_NEAR(glm::length(tip - tail.body->transform().position()), 2.0f, 0.3f)
        << "bones keep their length";
}

TEST(SpringBone, DisabledLeavesTheBonesWhereTheyAre) {
    World world;
    Tail tail(world);
    world.runFrames(5);
    tail.body->transform().setPosition(Vec3(1, 0, 0));
    world.runFrames(3);
    const Quat upper = tail.upper->transform().localRotation();
    const Quat lower = tail.lower->transform().localRotation();
    ASSERT_GT(tail.swing(), 1.0f);

    tail.spring->setEnabled(false);
    for (int i = 0; i < 60; ++i) {
        tail.body->transform().setPosition(Vec3(static_cast<float>(i) * 0.1f, 0, 0));
        world.runFrame();
    }
    EXPECT_EQ(tail.upper->transform().localRotation(), upper);
    EXPECT_EQ(tail.lower->transform().localRotation(), lower);

    tail.spring->setEnabled(true);
    world.runFrame();
    EXPECT_LT(std::abs(tail.swing() - glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(upper.w))))),
              2.0f)
        << "switched on again it goes on from the frozen pose, without a jump";
}

/// Moves a bone away and back between frames: its values stay bit for bit what they were, but
/// it counts as moved, so its chain works every step out afresh.
void nudgeTailBone(SceneObject& bone) {
    const Vec3 at = bone.transform().localPosition();
    bone.transform().setLocalPosition(at + Vec3(1.0f));
    bone.transform().setLocalPosition(at);
}

bool sameRotationBits(const Quat& a, const Quat& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SpringBone, AChainAtRestAnswersEveryChangeInTheFrameItComesAsAFreshStepWould) {
    // Two chains in one world, one of them nudged every frame so it never counts as at rest:
    // both must turn their bones the same, bit for bit, before, on and after each change.
    World world;
    Tail kept(world);
    Tail fresh(world);
    kept.spring->gravity = fresh.spring->gravity = Vec3(0.0f, -9.81f, 0.0f);
    kept.body->transform().setLocalEulerAngles(Vec3(0, 0, 60));
    fresh.body->transform().setLocalEulerAngles(Vec3(0, 0, 60));
    struct Case {
        const char* what;
        std::function<void(Tail&)> change;
    };
    const Case cases[] = {
        {"nothing", [](Tail&) {}},
        {"the body moved", [](Tail& t) { t.body->transform().setPosition(Vec3(0.5f, 0, 0)); }},
        {"the body turned", [](Tail& t) { t.body->transform().setLocalEulerAngles(Vec3(0, 0, 70)); }},
        {"the body moved there and back",
         [](Tail& t) {
             const Vec3 at = t.body->transform().position();
             t.body->transform().setPosition(at + Vec3(0, 1, 0));
             t.body->transform().setPosition(at);
         }},
        {"the lower bone turned by hand",
         [](Tail& t) { t.lower->transform().setLocalEulerAngles(Vec3(20, 0, 0)); }},
        {"stiffer", [](Tail& t) { t.spring->stiffness = 140.0f; }},
        {"damped harder", [](Tail& t) { t.spring->damping = 9.0f; }},
        {"pulled sideways", [](Tail& t) { t.spring->gravity = Vec3(3.0f, -9.81f, 0.0f); }},
    };
    const auto expectSame = [&](const char* what, int frame) {
        EXPECT_TRUE(sameRotationBits(kept.upper->transform().localRotation(),
                                     fresh.upper->transform().localRotation()))
            << what << ", frame " << frame;
        EXPECT_TRUE(sameRotationBits(kept.lower->transform().localRotation(),
                                     fresh.lower->transform().localRotation()))
            << what << ", frame " << frame;
    };
    for (const Case& c : cases) {
        // Long enough for the kept chain to come to rest to the last bit.
        for (int frame = 0; frame < 600; ++frame) {
            if (frame == 300) {
                c.change(kept);
                c.change(fresh);
            }
            nudgeTailBone(*fresh.upper);
            world.runFrame();
            if (frame == 299 || frame == 300 || frame == 310 || frame == 599) expectSame(c.what, frame);
        }
    }
}

}  // namespace
}  // namespace ys
