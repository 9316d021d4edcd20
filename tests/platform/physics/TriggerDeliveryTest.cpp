// Who hears a trigger enter, and in what order, when callbacks change the scene under the
// delivery. Of each pair the collider created first is told first.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace ys::test {
namespace {

using Lines = std::vector<std::string>;

/// Counts the enters its object hears without looking at the other side, which may be gone.
class EnterTally : public Component {
  public:
    int heard = 0;
    void triggerEnter(Collider& /*other*/) override { ++heard; }
};

/// What the first side told does to itself (or to the other side) in its callback.
struct SwitchOffCase {
    const char* name;
    /// The side that reacts is created first, so it is told first.
    bool reactorFirst;
    std::function<void(Collider& own, Collider& other)> react;
    /// Told second, the reacting side only switches off after both sides heard.
    Lines enters;
};

class SwitchOffInCallback : public ::testing::TestWithParam<SwitchOffCase> {};

TEST_P(SwitchOffInCallback, TheSideSwitchedOffIsNotToldAfterwards) {
    const SwitchOffCase& c = GetParam();
    TestWorld w;
    const auto zone = [&w] { return &w.box("Zone", Vec3(0), Vec3(2), true); };
    const auto ball = [&w] { return &w.sphere("Ball", Vec3(0.3f, 0, 0), 0.5f); };
    Collider* reactor = nullptr;
    Collider* other = nullptr;
    if (c.reactorFirst) {
        reactor = zone();
        other = ball();
    } else {
        other = ball();
        reactor = zone();
    }
    reactor->object().getComponent<EnterLog>()->react = [&c, reactor, other](EnterLog&, Collider&) {
        c.react(*reactor, *other);
    };
    w.frames(3);
    EXPECT_EQ(w.enters, c.enters);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchOffInCallback,
    ::testing::Values(SwitchOffCase{"OwnColliderDisabled",
                                    true,
                                    [](Collider& own, Collider&) { own.setEnabled(false); },
                                    {"Zone<Ball"}},
                      SwitchOffCase{"OwnColliderDisabledToldSecond",
                                    false,
                                    [](Collider& own, Collider&) { own.setEnabled(false); },
                                    {"Ball<Zone", "Zone<Ball"}},
                      SwitchOffCase{"OwnObjectDeactivated",
                                    true,
                                    [](Collider& own, Collider&) { own.object().setActive(false); },
                                    {"Zone<Ball"}},
                      SwitchOffCase{"OtherColliderDisabled",
                                    true,
                                    [](Collider&, Collider& other) { other.setEnabled(false); },
                                    {"Zone<Ball"}}),
    [](const auto& test) { return std::string(test.param.name); });

/// A kept rig destroys the door it enters: now (the scene cleared from the callback, the rig
/// kept across it) or at the end of the frame.
struct DestroyCase {
    const char* name;
    bool rigFirst;
    bool sceneCleared;
    Lines enters;
    /// The rig's component after the destroying one still hears the enter.
    int rigTally;
};

class DestroyInCallback : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyInCallback, NothingMoreIsToldAboutTheDestroyedSide) {
    const DestroyCase& c = GetParam();
    TestWorld w;
    const auto door = [&w] { w.box("Door", Vec3(0, 0, 0.5f), Vec3(2, 2, 0.2f), true); };
    if (!c.rigFirst) door();
    BoxCollider& rig = w.box("Rig", Vec3(0), Vec3(1), true);
    if (c.rigFirst) door();
    w.world.keepAcrossLoads(rig.object());
    rig.object().getComponent<EnterLog>()->react = [&w, &c](EnterLog&, Collider& other) {
        if (c.sceneCleared) {
            w.world.destroySceneObjects();
        } else {
            w.world.destroy(other.object());
        }
    };
    auto& tally = rig.object().addComponent<EnterTally>();
    w.frames(3);
    EXPECT_EQ(w.enters, c.enters);
    EXPECT_EQ(tally.heard, c.rigTally);
    EXPECT_EQ(w.world.find("Door"), nullptr);
    EXPECT_NE(w.world.find("Rig"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DestroyInCallback,
    ::testing::Values(DestroyCase{"SceneClearedRigToldFirst", true, true, {"Rig<Door"}, 0},
                      DestroyCase{"SceneClearedRigToldSecond", false, true, {"Door<Rig", "Rig<Door"}, 0},
                      DestroyCase{"DestroyedAtFrameEndRigToldFirst", true, false, {"Rig<Door"}, 1},
                      DestroyCase{
                          "DestroyedAtFrameEndRigToldSecond", false, false, {"Door<Rig", "Rig<Door"}, 1}),
    [](const auto& test) { return std::string(test.param.name); });

/// Which side carries a disabled component between two enabled ones, and which is the trigger.
struct DisabledCase {
    const char* name;
    bool holderFirst;
    bool holderIsTrigger;
};

class DisabledComponent : public ::testing::TestWithParam<DisabledCase> {};

TEST_P(DisabledComponent, HearsNothingWhileItsNeighboursDo) {
    const DisabledCase& c = GetParam();
    TestWorld w;
    const auto other = [&w, &c] { w.sphere("Other", Vec3(0.3f, 0, 0), 0.5f, !c.holderIsTrigger); };
    if (!c.holderFirst) other();
    BoxCollider& holder = w.box("Holder", Vec3(0), Vec3(1), c.holderIsTrigger);
    if (c.holderFirst) other();
    auto& off = holder.object().addComponent<EnterTally>();
    off.setEnabled(false);
    auto& on = holder.object().addComponent<EnterTally>();
    w.frames(3);
    EXPECT_EQ(off.heard, 0);
    EXPECT_EQ(on.heard, 1);
    EXPECT_EQ(w.count("Holder<Other"), 1);
    EXPECT_EQ(w.count("Other<Holder"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisabledComponent,
                         ::testing::Values(DisabledCase{"TriggerToldFirst", true, true},
                                           DisabledCase{"TriggerToldSecond", false, true},
                                           DisabledCase{"SolidToldFirst", true, false},
                                           DisabledCase{"SolidToldSecond", false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

/// A trigger sphere of radius 0.5 at the origin and a solid sphere of radius 0.5 or a unit box
/// beside it on the x axis, `gap` apart between their surfaces. Two spheres exactly touching give
/// a contact at distance zero; a sphere and a box a hair apart still give a contact point, at a
/// small positive distance.
struct TouchCase {
    const char* name;
    bool solidIsBox;
    float gap;
    bool triggerFirst;
    bool enters;
};

class Touching : public ::testing::TestWithParam<TouchCase> {};

TEST_P(Touching, OnlyShapesThatTouchOrOverlapEnter) {
    const TouchCase& c = GetParam();
    TestWorld w;
    const auto trigger = [&w] { w.sphere("Trigger", Vec3(0), 0.5f, true); };
    const auto solid = [&w, &c] {
        if (c.solidIsBox) {
            w.box("Solid", Vec3(1.0f + c.gap, 0, 0), Vec3(1));
        } else {
            w.sphere("Solid", Vec3(1.0f + c.gap, 0, 0), 0.5f);
        }
    };
    if (c.triggerFirst) {
        trigger();
        solid();
    } else {
        solid();
        trigger();
    }
    w.frames(3);
    EXPECT_EQ(w.count("Trigger<Solid"), c.enters ? 1 : 0);
    EXPECT_EQ(w.count("Solid<Trigger"), c.enters ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Touching,
                         ::testing::Values(TouchCase{"SpheresExactlyTouching", false, 0.0f, true, true},
                                           TouchCase{"SpheresExactlyTouchingSolidFirst", false, 0.0f, false,
                                                     true},
                                           TouchCase{"SpheresOverlapping", false, -0.01f, true, true},
                                           TouchCase{"BoxAHairApart", true, 0.001f, true, false},
                                           TouchCase{"BoxAHairApartSolidFirst", true, 0.001f, false, false},
                                           TouchCase{"BoxOverlapping", true, -0.01f, true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace ys::test
