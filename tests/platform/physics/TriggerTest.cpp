/*
 * Moves, toggles and relayers overlapping colliders and counts the enters each side hears. The
 * tests share one pattern: build a TestWorld, run frames so the first state is known, change
 * something, run more frames and count the "<own><<other>" lines. The log is never cleared, so
 * counts add up over a test, and a second enter shows as 2. The last group changes the scene from
 * inside the callback, while the step's enters are still being delivered.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace ys::test {
namespace {

/// How the object crossing a thin gate is set up, and how fast it goes.
struct CrossingCase {
    const char* name;
    bool moverHasBody;
    bool moverIsTrigger;
    bool gateIsTrigger;
    // Distance along z covered before each frame. The gate spans z 4.9 to 5.1 and the mover
    // reaches 0.5 to either side. Steps of 3 stop at 3 and 6, clear of the gate both times, so the
    // enter has to come from the path between them; steps of 2.5 stop at 5, inside the gate, for
    // one frame.
    float stepPerFrame;
};

class TriggerCrossing : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(TriggerCrossing, EntersOnceOnEachSide) {
    const CrossingCase& c = GetParam();
    TestWorld w;
    w.box("Gate", Vec3(0, 0, 5), Vec3(4, 4, 0.2f), c.gateIsTrigger);
    BoxCollider& mover = w.box("Rig", Vec3(0, 0, 0), Vec3(1, 1, 1), c.moverIsTrigger);
    if (c.moverHasBody) mover.object().addComponent<Body>().setKinematic(true);
    Transform& t = mover.transform();
    while (t.position().z < 10.0f) {
        t.setPosition(t.position() + Vec3(0, 0, c.stepPerFrame));
        w.frames(1);
    }
    // The mover is past the gate by now; these frames give a late or repeated enter the chance to
    // show up in the counts.
    w.frames(3);
    EXPECT_EQ(w.count("Rig<Gate"), 1);
    EXPECT_EQ(w.count("Gate<Rig"), 1);
    EXPECT_EQ(w.enters.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerCrossing,
                         ::testing::Values(CrossingCase{"LoneTriggerSlow", false, true, false, 0.1f},
                                           CrossingCase{"KinematicTriggerSlow", true, true, false, 0.1f},
                                           CrossingCase{"KinematicSolidIntoTriggerGate", true, false, true,
                                                        0.1f},
                                           CrossingCase{"BothTriggers", true, true, true, 0.35f},
                                           CrossingCase{"KinematicJumpsOverGate", true, true, false, 3.0f},
                                           CrossingCase{"LoneJumpsOverGate", false, false, true, 2.5f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Trigger, TwoSolidCollidersGiveNoEnter) {
    TestWorld w;
    w.box("Wall", Vec3(0, 0, 0), Vec3(1, 1, 1));
    // The boxes overlap by half their depth. A kinematic body is not pushed out by contacts, so
    // the overlap lasts through all the frames.
    w.box("Crate", Vec3(0, 0, 0.5f), Vec3(1, 1, 1)).object().addComponent<Body>().setKinematic(true);
    w.frames(3);
    EXPECT_TRUE(w.enters.empty());
}

/// Ways of taking a collider out of an overlap and putting it back.
struct ToggleCase {
    const char* name;
    std::function<void(Collider&, bool on)> toggle;
};

class TriggerToggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(TriggerToggle, BackInGivesASecondEnter) {
    TestWorld w;
    // This parent exists for the case that switches the parent off. It is created directly in the
    // world, without a log, so it adds no lines.
    SceneObject& holder = w.world.createObject("Holder");
    BoxCollider& zone = w.box("Zone", Vec3(0), Vec3(2), true);
    zone.object().setParent(&holder);
    w.sphere("Ball", Vec3(0.5f, 0, 0), 0.5f);
    w.frames(2);
    EXPECT_EQ(w.count("Zone<Ball"), 1);
    GetParam().toggle(zone, false);
    w.frames(2);
    EXPECT_EQ(w.count("Ball<Zone"), 1) << "nothing while out";
    GetParam().toggle(zone, true);
    w.frames(2);
    // A second enter is due only because the first overlap ended when the zone was taken out;
    // staying inside gives no repeats.
    EXPECT_EQ(w.count("Zone<Ball"), 2);
    EXPECT_EQ(w.count("Ball<Zone"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerToggle,
    ::testing::Values(ToggleCase{"ColliderEnabledFlag", [](Collider& c, bool on) { c.setEnabled(on); }},
                      ToggleCase{"ObjectActive", [](Collider& c, bool on) { c.object().setActive(on); }},
                      ToggleCase{"ParentActive",
                                 [](Collider& c, bool on) { c.object().parent()->setActive(on); }},
                      ToggleCase{"OffAndOnWithinOneStepOfDeactivation",
                                 [](Collider& c, bool on) {
                                     // Deactivation ends the overlap at once, even if the object
                                     // comes back before the next step.
                                     if (!on) {
                                         c.object().setActive(false);
                                         c.object().setActive(true);
                                         // The object is active again at this point, so it is this
                                         // flag that keeps the zone out during the frames before
                                         // it is switched back on.
                                         c.setEnabled(false);
                                     } else {
                                         c.setEnabled(true);
                                     }
                                 }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Trigger, TriggerFlagChangedAtRunTimeTakesEffect) {
    TestWorld w;
    BoxCollider& a = w.box("A", Vec3(0), Vec3(1));
    w.box("B", Vec3(0.5f, 0, 0), Vec3(1)).object().addComponent<Body>().setKinematic(true);
    w.frames(2);
    EXPECT_TRUE(w.enters.empty());
    // Neither box moves: the overlap that was there all along has to give its enter once one side
    // becomes a trigger.
    a.setTrigger(true);
    w.frames(2);
    EXPECT_EQ(w.count("A<B"), 1);
    EXPECT_EQ(w.count("B<A"), 1);
}

struct LayerCase {
    int a;
    int b;
    bool meet;
};

class TriggerLayers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(TriggerLayers, OnlyLayersThatMeetGiveEnters) {
    const LayerCase& c = GetParam();
    TestWorld w;
    LayerTable table;
    // A pair is set once and holds both ways, which the cases (3, 4) and (4, 3) check. Blocking 5
    // with itself leaves 5 free to meet 3, and pairs that are never set meet by default, up to the
    // outermost layers 0 and 31.
    table.setMeets(3, 4, false);
    table.setMeets(5, 5, false);
    w.physics().setLayerTable(table);
    w.box("A", Vec3(0), Vec3(1), true).object().setLayer(c.a);
    w.sphere("B", Vec3(0.3f, 0, 0), 0.5f).object().setLayer(c.b);
    w.frames(2);
    EXPECT_EQ(w.count("A<B"), c.meet ? 1 : 0);
    EXPECT_EQ(w.count("B<A"), c.meet ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerLayers,
                         ::testing::Values(LayerCase{3, 4, false}, LayerCase{4, 3, false},
                                           LayerCase{5, 5, false}, LayerCase{3, 3, true},
                                           LayerCase{3, 5, true}, LayerCase{0, 31, true}));

TEST(Trigger, LayerChangedAtRunTimeTakesEffect) {
    TestWorld w;
    LayerTable table;
    table.setMeets(8, 12, false);
    w.physics().setLayerTable(table);
    w.box("Enemy", Vec3(0), Vec3(1), true);
    BoxCollider& bullet = w.box("Bullet", Vec3(0, 0, -3), Vec3(0.2f), true);
    bullet.object().setLayer(8);
    w.frames(1);
    bullet.object().transform().setPosition(Vec3(0));
    w.frames(1);
    EXPECT_EQ(w.count("Bullet<Enemy"), 1);
    // Struck down: the enemy moves to a layer bullets pass through.
    w.world.find("Enemy")->setLayer(12);
    // The bullet leaves and comes back, because without a new overlap no second enter would be due
    // and the count would prove nothing about the layers.
    bullet.object().transform().setPosition(Vec3(0, 0, -3));
    w.frames(1);
    bullet.object().transform().setPosition(Vec3(0));
    w.frames(2);
    EXPECT_EQ(w.count("Bullet<Enemy"), 1);
}

/// A bullet-sized trigger sphere pushed through a thin enemy box at 60 steps a second.
struct BulletCase {
    float speed;
    float startZ;
    float lateral;
    bool hits;
};

class FastBullet : public ::testing::TestWithParam<BulletCase> {};

// The enemy reaches 0.4 to either side and the bullet's radius is 0.05, so a lateral offset of
// 0.42 still hits and 0.5 misses. Along z they overlap for only about 0.2, while a step covers
// 0.67 at 40 m/s and 11.7 at 700 m/s.
TEST_P(FastBullet, NeverTunnelsThroughAThinEnemy) {
    const BulletCase& c = GetParam();
    TestWorld w;
    w.box("Enemy", Vec3(0, 1, 10), Vec3(0.8f, 2, 0.1f), true)
        .object()
        .addComponent<Body>()
        .setKinematic(true);
    SphereCollider& ball = w.sphere("Bullet", Vec3(c.lateral, 1, c.startZ), 0.05f, true);
    Body& body = ball.object().addComponent<Body>();
    body.setUseGravity(false);
    body.setMass(0.2f);
    w.frames(1);
    // An impulse changes velocity by impulse / mass, so multiplying by the mass makes the bullet
    // fly at c.speed: 40 m/s at mass 0.2 takes an impulse of 8.
    body.addForce(Vec3(0, 0, c.speed * body.mass()), ForceMode::Impulse);
    // Enough frames to reach z 20, rounded down, plus 3 spare. From z 0 at 40 m/s that is 0.5 s,
    // or 30 + 3 = 33 frames; at 700 m/s it is 1 + 3 = 4.
    const int frames = static_cast<int>((20.0f - c.startZ) / c.speed * 60.0f) + 3;
    w.frames(frames);
    // Without this a bullet that never got as far as the enemy would pass the cases that expect no
    // hit.
    EXPECT_GT(ball.transform().position().z, 10.5f) << "the bullet flew through";
    EXPECT_EQ(w.count("Bullet<Enemy"), c.hits ? 1 : 0);
    EXPECT_EQ(w.count("Enemy<Bullet"), c.hits ? 1 : 0);
}

// Gives 6 speeds * 5 starts * 2 offsets = 60 hits, plus 2 misses. The uneven starts shift where
// the steps fall relative to the enemy, so a hit cannot depend on a step happening to end inside
// it.
std::vector<BulletCase> bulletCases() {
    std::vector<BulletCase> cases;
    // 40 m/s is the game's own shot: an impulse of 40 on a bullet of mass 1.
    for (float speed : {5.0f, 30.0f, 40.0f, 90.0f, 250.0f, 700.0f})
        for (float startZ : {0.0f, 0.013f, 0.37f, 0.5f, 0.91f})
            for (float lateral : {0.0f, 0.42f}) cases.push_back({speed, startZ, lateral, true});
    for (float speed : {30.0f, 700.0f}) cases.push_back({speed, 0.0f, 0.5f, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, FastBullet, ::testing::ValuesIn(bulletCases()));

/// A bullet passing close by the edge of a thin enemy, beside it (dx) and above it (dy).
struct GrazeCase {
    const char* name;
    float dx;
    float dy;
    bool hits;
};

class GrazingBullet : public ::testing::TestWithParam<GrazeCase> {};

/// Bullet rounds a box's edges by its margin; a bullet too fast for contacts alone must meet the
/// enemy exactly where a slow one does, not where the enemy's bounding box would say.
TEST_P(GrazingBullet, FastMeetsTheEnemyWhereASlowOneDoes) {
    const GrazeCase& c = GetParam();
    // At 1.2 m/s a step is 0.02, so the bullet spends several steps in contact; at 700 m/s it is
    // past the enemy in a single step. Both must agree on what is a hit.
    for (const float speed : {1.2f, 40.0f, 700.0f}) {
        SCOPED_TRACE(speed);
        TestWorld w;
        // Half extents 0.4 x 1 x 0.05: the top edge runs along the bullet's path at y 2.
        w.box("Enemy", Vec3(0, 1, 10), Vec3(0.8f, 2, 0.1f), true)
            .object()
            .addComponent<Body>()
            .setKinematic(true);
        // The enemy's edge is at x 0.4, y 2, so dx and dy are offsets from it. Beside the flat
        // side only dx counts: 0.04 is within the radius of 0.05 and 0.06 is not. Diagonally,
        // 0.015 each way is 0.021 from the edge and touches. With 0.035 each way the distance is
        // 0.0495, which a sharp edge would still touch; it is a miss only because the edge is
        // rounded.
        SphereCollider& ball = w.sphere("Bullet", Vec3(0.4f + c.dx, 2.0f + c.dy, 9.0f), 0.05f, true);
        Body& body = ball.object().addComponent<Body>();
        body.setUseGravity(false);
        w.frames(1);
        body.setVelocity(Vec3(0, 0, speed));
        // Covers 2 units, from z 9 to 11, plus 2 spare frames: about 102 at 1.2 m/s, 5 at 40 and 2
        // at 700.
        w.frames(static_cast<int>(2.0f / speed * 60.0f) + 2);
        EXPECT_GT(ball.transform().position().z, 10.5f);
        EXPECT_EQ(w.count("Bullet<Enemy"), c.hits ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GrazingBullet,
                         ::testing::Values(GrazeCase{"ThroughTheSide", -0.1f, -0.5f, true},
                                           GrazeCase{"TouchingTheSide", 0.04f, -0.5f, true},
                                           GrazeCase{"PastTheSide", 0.06f, -0.5f, false},
                                           GrazeCase{"TouchingTheEdge", 0.015f, 0.015f, true},
                                           // Inside the bounding box grown by the radius.
                                           GrazeCase{"PastTheRoundedEdge", 0.035f, 0.035f, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TriggerCallbacks, BulletThatDeactivatesItselfReachesOnlyTheFirstEnemy) {
    TestWorld w;
    w.box("Enemy1", Vec3(0, 0, 10), Vec3(1, 2, 0.1f), true);
    w.box("Enemy2", Vec3(0, 0, 10.6f), Vec3(1, 2, 0.1f), true);
    SphereCollider& ball = w.sphere("Bullet", Vec3(0, 0, 0), 0.05f, true);
    ball.object().getComponent<EnterLog>()->react = [](EnterLog& self, Collider&) {
        self.object().setActive(false);
    };
    Body& body = ball.object().addComponent<Body>();
    body.setUseGravity(false);
    w.frames(1);
    // One step crosses both enemies.
    ball.transform().setPosition(Vec3(0, 0, 9.5f));
    // At 1.5 per step the bullet goes from 9.5 to 11, past the enemies at 10 and 10.6. The nearer
    // one has to be delivered first, and once the bullet is inactive the second pair is dropped
    // for both sides, so Enemy2 hears nothing either.
    body.setVelocity(Vec3(0, 0, 90));
    w.frames(3);
    EXPECT_EQ(w.count("Bullet<Enemy1"), 1);
    EXPECT_EQ(w.count("Bullet<Enemy2"), 0);
    EXPECT_EQ(w.count("Enemy2<Bullet"), 0);
}

TEST(TriggerCallbacks, DestroyingTheOtherObjectIsSafe) {
    TestWorld w;
    w.box("Door", Vec3(0, 0, 2), Vec3(2, 2, 0.2f), true);
    w.box("Door2", Vec3(0, 0, 2.05f), Vec3(2, 2, 0.2f), true);
    BoxCollider& rig = w.box("Rig", Vec3(0), Vec3(1), true);
    rig.object().addComponent<Body>().setKinematic(true);
    rig.object().getComponent<EnterLog>()->react = [&w](EnterLog&, Collider& other) {
        w.world.destroy(other.object());
        // destroy() takes effect at the end of the frame, so the collider can still be used here.
        // The doors overlap each other, so the rig meets the second one right after the first is
        // gone, and must still enter it.
        other.setEnabled(false);
    };
    for (int i = 0; i < 40; ++i) {
        rig.transform().setPosition(rig.transform().position() + Vec3(0, 0, 0.1f));
        w.frames(1);
    }
    EXPECT_EQ(w.count("Rig<Door"), 1);
    EXPECT_EQ(w.count("Rig<Door2"), 1);
    EXPECT_EQ(w.world.find("Door"), nullptr);
    EXPECT_EQ(w.world.find("Door2"), nullptr);
}

TEST(TriggerCallbacks, DisablingOwnColliderEndsTheOverlapAndLaterComesBack) {
    TestWorld w;
    BoxCollider& zone = w.box("Zone", Vec3(0), Vec3(2), true);
    zone.object().getComponent<EnterLog>()->react = [](EnterLog& self, Collider&) {
        self.object().getComponent<BoxCollider>()->setEnabled(false);
    };
    w.sphere("A", Vec3(0.2f, 0, 0), 0.3f);
    w.sphere("B", Vec3(-0.2f, 0, 0), 0.3f);
    // Both balls are inside the zone from the first step on. Which of them is delivered first is
    // left open, so the checks add the two counts.
    w.frames(3);
    // The first callback took the zone out: the second pair of the same step is not delivered.
    EXPECT_EQ(w.count("Zone<A") + w.count("Zone<B"), 1);
    // The reaction is still installed and switches the zone off again at the first enter, so the
    // sum grows by one, to 2, and not by both balls.
    zone.setEnabled(true);
    w.frames(2);
    EXPECT_EQ(w.count("Zone<A") + w.count("Zone<B"), 2);
}

TEST(TriggerCallbacks, AddingABodyAndChangingTriggersInACallbackIsSafe) {
    TestWorld w;
    // The floor's top is at y 0, and the enemy, 2 tall and centred at y 1, starts out standing on
    // it. Having no body yet, it stays there until it is hit.
    w.box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 100));
    BoxCollider& enemy = w.box("Enemy", Vec3(0, 1, 5), Vec3(1, 2, 0.5f), true);
    SphereCollider& ball = w.sphere("Bullet", Vec3(0, 1, 0), 0.1f, true);
    Body& bullet = ball.object().addComponent<Body>();
    bullet.setUseGravity(false);
    ball.object().getComponent<EnterLog>()->react = [](EnterLog& self, Collider& other) {
        // Struck down: solid, falling, pushed; the bullet is spent.
        other.setTrigger(false);
        auto& body = other.object().addComponent<Body>();
        body.addForce(Vec3(0, 300, 600));
        self.object().setActive(false);
    };
    w.frames(1);
    bullet.setVelocity(Vec3(0, 0, 60));
    // Four seconds at 60 steps a second, to let the enemy fly, land and come to rest before it is
    // measured.
    w.frames(240);
    EXPECT_EQ(w.count("Bullet<Enemy"), 1);
    const Vec3 p = enemy.transform().position();
    EXPECT_GT(p.z, 5.5f) << "pushed along the track";
    // The lowest point of the bounds is checked rather than the position, since the height of the
    // centre depends on whether the enemy stands or has toppled over.
    EXPECT_NEAR(enemy.bounds().min.y, 0.0f, 0.05f) << "resting on the floor";
    EXPECT_LT(glm::length(enemy.object().getComponent<Body>()->velocity()), 0.05f);
}

}  // namespace
}  // namespace ys::test
