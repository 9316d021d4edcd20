#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

}  // namespace
}  // namespace ys
