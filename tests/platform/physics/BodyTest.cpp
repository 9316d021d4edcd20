/*
 * Checks how a Body answers to forces, kinematic switches, gravity, moves made by code and changes
 * to its colliders. Each test builds a small TestWorld, advances it with frames() and compares
 * velocities, positions or counted trigger enters with values worked out by hand. One frame is one
 * physics step of 1/60 s, and the expected numbers rest on that. A force or a change made between
 * two frames calls takes part in the next step, so the order of calls inside a test is part of
 * what it checks.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

namespace ys::test {
namespace {

constexpr float kStep = PhysicsSystem::kStepSeconds;

// Hangs a ball at y = 10 without gravity, so a velocity seen later comes from the test's own
// pushes.
Body& floatingBody(TestWorld& w, float mass) {
    SphereCollider& c = w.sphere("Ball", Vec3(0, 10, 0), 0.5f);
    Body& body = c.object().addComponent<Body>();
    body.setUseGravity(false);
    body.setMass(mass);
    return body;
}

struct PushCase {
    const char* name;
    float mass;
    ForceMode mode;
    Vec3 push;
    /// Velocity right after the call, and after one step.
    Vec3 atOnce;
    // For a plain force this is push * kStep / mass; for an impulse it equals atOnce, since the
    // step adds nothing more.
    Vec3 afterStep;
};

class BodyPush : public ::testing::TestWithParam<PushCase> {};

TEST_P(BodyPush, ChangesVelocityByTheExpectedAmount) {
    const PushCase& c = GetParam();
    TestWorld w;
    Body& body = floatingBody(w, c.mass);
    // One step first, so that the body is already being simulated when it is pushed.
    w.frames(1);
    body.addForce(c.push, c.mode);
    // Read before any step has run: a plain force shows nothing yet, while an impulse has already
    // changed the velocity by push / mass.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(body.velocity()[axis], c.atOnce[axis], 1e-5f) << axis;
    w.frames(1);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(body.velocity()[axis], c.afterStep[axis], 1e-5f) << axis;
    // A plain force acts for one step only; nothing changes afterwards.
    w.frames(3);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(body.velocity()[axis], c.afterStep[axis], 1e-5f) << axis;
}

// Worked by hand: a force of 60 on mass 1 gives 60 / 60 = 1 after a step, and 30 on mass 2.5 gives
// 30 / 60 / 2.5 = 0.2. An impulse of 2, -8 on mass 4 gives 0.5, -2 at once.
INSTANTIATE_TEST_SUITE_P(Cases, BodyPush,
                         ::testing::Values(PushCase{"ForceUnitMass", 1.0f, ForceMode::Force, Vec3(60, 0, 0),
                                                    Vec3(0), Vec3(1, 0, 0)},
                                           PushCase{"ForceHeavy", 2.5f, ForceMode::Force, Vec3(0, 30, -15),
                                                    Vec3(0), Vec3(0, 30 * kStep / 2.5f, -15 * kStep / 2.5f)},
                                           PushCase{"ImpulseUnitMass", 1.0f, ForceMode::Impulse,
                                                    Vec3(0, 0, 7), Vec3(0, 0, 7), Vec3(0, 0, 7)},
                                           PushCase{"ImpulseHeavy", 4.0f, ForceMode::Impulse, Vec3(2, -8, 0),
                                                    Vec3(0.5f, -2, 0), Vec3(0.5f, -2, 0)}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Body, ForceGivenBeforeTheFirstStepCounts) {
    TestWorld w;
    w.frames(1);
    // Added at run time, pushed at once, as a cut half is.
    SceneObject& half = w.object("Half", Vec3(0, 5, 0));
    Body& body = half.addComponent<Body>();
    body.setUseGravity(false);
    // No step has run since the body was added and it has no collider yet, so the force has to be
    // kept until the next step.
    body.addForce(Vec3(0, 120, 120));
    // Adding the shape after the push must not lose the waiting force.
    half.addComponent<BoxCollider>();
    w.frames(1);
    // 120 * (1 / 60) = 2 for the default mass, the same as for a body that was there from the
    // start.
    EXPECT_NEAR(body.velocity().y, 2.0f, 1e-5f);
    EXPECT_NEAR(body.velocity().z, 2.0f, 1e-5f);
}

TEST(Body, ForceAtAPointOffCentreTurnsTheBody) {
    TestWorld w;
    Body& body = floatingBody(w, 1.0f);
    w.frames(1);
    const Vec3 p = body.transform().position();
    // A push along +z above the centre tips the top forward: rotation about +x.
    body.addForceAtPosition(Vec3(0, 0, 30), p + Vec3(0, 0.5f, 0));
    w.frames(1);
    // The torque is offset x force = (0, 0.5, 0) x (0, 0, 30) = (15, 0, 0). The exact spin depends
    // on the ball's inertia, so just its direction and a lower bound are checked.
    EXPECT_GT(body.angularVelocity().x, 0.1f);
    // The offset adds spin but takes nothing from the straight push: 30 / 60 = 0.5, as for a push
    // at the centre.
    EXPECT_NEAR(body.velocity().z, 30 * kStep, 1e-5f);
}

TEST(Body, SwitchedToKinematicAndBackStartsAtRest) {
    TestWorld w;
    Body& body = floatingBody(w, 1.0f);
    w.frames(1);
    body.setVelocity(Vec3(3, 0, 0));
    body.setAngularVelocity(Vec3(0, 2, 0));
    w.frames(2);
    // Clears the straight motion but not the spin of 2 about y; the switch to kinematic and back
    // has to remove that.
    body.setVelocity(Vec3(0));
    body.setKinematic(true);
    body.setKinematic(false);
    // Comes after the switch, so this impulse alone decides the motion that follows.
    body.addForce(Vec3(0, 0, 5), ForceMode::Impulse);
    w.frames(1);
    EXPECT_NEAR(body.velocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(body.velocity().z, 5.0f, 1e-5f);
    EXPECT_NEAR(glm::length(body.angularVelocity()), 0.0f, 1e-6f);
}

TEST(Body, HeldLimbLetGoAndThrownInOneFrameFlies) {
    TestWorld w;
    SceneObject& root = w.object("Enemy", Vec3(0, 0, 5));
    // The root is held for the whole test; the arm under it has a body of its own and must fly off
    // without pulling the root along.
    root.addComponent<Body>().setKinematic(true);
    SceneObject& arm = w.object("Arm", Vec3(0.5f, 1.5f, 5), &root);
    arm.addComponent<SphereCollider>().setRadius(0.1f);
    Body& limb = arm.addComponent<Body>();
    limb.setKinematic(true);
    limb.setUseGravity(false);
    w.frames(3);
    // As a ragdoll death does: let go, then throw, before the next step.
    limb.setKinematic(false);
    limb.addForce(Vec3(0, 2, 3), ForceMode::Impulse);
    w.frames(30);
    // Without gravity the thrown speed stays as it was: 2 / 1 = 2 after thirty steps.
    EXPECT_NEAR(limb.velocity().y, 2.0f, 1e-4f);
    // Thirty frames are 0.5 s, so at a speed of 3 the limb goes from z = 5 to 6.5.
    EXPECT_NEAR(arm.transform().position().z, 5.0f + 3.0f * 0.5f, 1e-3f);
    EXPECT_NEAR(root.transform().position().z, 5.0f, 1e-6f) << "the held root stays";
}

struct KinematicCase {
    // The distance the transform is moved before each frame, not a speed.
    Vec3 perFrame;
};

class KinematicMotion : public ::testing::TestWithParam<KinematicCase> {};

TEST_P(KinematicMotion, ReportsTheVelocityOfItsTransform) {
    const Vec3 step = GetParam().perFrame;
    TestWorld w;
    BoxCollider& rig = w.box("Rig", Vec3(0), Vec3(1), true);
    Body& body = rig.object().addComponent<Body>();
    body.setKinematic(true);
    // Lets the body settle in place first, so that its creation is not taken for motion.
    w.frames(2);
    for (int i = 0; i < 5; ++i) {
        rig.transform().setPosition(rig.transform().position() + step);
        // Nobody sets a velocity here; it follows from the change of the transform over one step.
        // A move of 0.2 a frame gives 0.2 * 60 = 12.
        w.frames(1);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(body.velocity()[axis], step[axis] * 60.0f, 1e-3f) << axis;
    }
    // A frame without a move must bring the velocity back to zero, not keep the last one.
    w.frames(1);
    EXPECT_NEAR(glm::length(body.velocity()), 0.0f, 1e-4f) << "standing still";
}

// As velocities these are 8 along z, 12 along x, and -3, 0.6, 18.
INSTANTIATE_TEST_SUITE_P(Cases, KinematicMotion,
                         ::testing::Values(KinematicCase{Vec3(0, 0, 8.0f / 60.0f)},
                                           KinematicCase{Vec3(0.2f, 0, 0)},
                                           KinematicCase{Vec3(-0.05f, 0.01f, 0.3f)}));

TEST(Body, KinematicChildOfAMovingParentReportsItsMotion) {
    TestWorld w;
    SceneObject& rig = w.world.createObject("Rig");
    SceneObject& gun = w.object("Gun", Vec3(0, 1, 0), &rig);
    gun.addComponent<BoxCollider>();
    Body& body = gun.addComponent<Body>();
    body.setKinematic(true);
    w.frames(1);
    // Only the parent moves and it has no body. The gun's local position stays the same, so its
    // motion has to be taken from the world position: 0.25 * 60 = 15.
    rig.transform().setPosition(Vec3(0, 0, 0.25f));
    w.frames(1);
    EXPECT_NEAR(body.velocity().z, 15.0f, 1e-3f);
}

struct FallCase {
    const char* name;
    // Adds the colliders to the falling object or to a child of it; runs before the Body is added.
    std::function<void(SceneObject&)> shape;
    // Height of the object's origin at rest, which is the distance from the origin down to its
    // lowest point.
    float restHeight;
};

class FallingBody : public ::testing::TestWithParam<FallCase> {};

TEST_P(FallingBody, LandsOnAFloorAndRests) {
    TestWorld w;
    // Centre at -0.5 and height 1 put the top of the floor at y = 0, so rest heights can be read
    // directly.
    w.box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    SceneObject& thing = w.object("Thing", Vec3(0.3f, 3, -0.2f));
    GetParam().shape(thing);
    Body& body = thing.addComponent<Body>();
    // Three seconds, enough to fall from y = 3 and come to rest.
    w.frames(180);
    EXPECT_NEAR(thing.transform().position().y, GetParam().restHeight, 0.03f);
    EXPECT_LT(glm::length(body.velocity()), 0.01f);
    EXPECT_NEAR(thing.transform().position().x, 0.3f, 0.05f) << "fell straight";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallingBody,
    ::testing::Values(
        FallCase{"Box", [](SceneObject& o) { o.addComponent<BoxCollider>(); }, 0.5f},
        FallCase{"Sphere", [](SceneObject& o) { o.addComponent<SphereCollider>().setRadius(0.25f); }, 0.25f},
        FallCase{"ConvexHull",
                 [](SceneObject& o) {
                     // A pyramid whose base is 0.4 below the origin, hence the rest height of 0.4.
                     // The last point lies inside the hull and must not change the shape.
                     o.addComponent<MeshCollider>().setConvexPoints({{-0.5f, -0.4f, -0.5f},
                                                                     {0.5f, -0.4f, -0.5f},
                                                                     {-0.5f, -0.4f, 0.5f},
                                                                     {0.5f, -0.4f, 0.5f},
                                                                     {0, 0.4f, 0},
                                                                     {0, 0, 0}});
                 },
                 0.4f},
        FallCase{"ScaledChildBox",
                 [](SceneObject& o) {
                     // The collider sits on a scaled child while the body goes on the parent. The
                     // box is centred 1 below and is 0.5 high after scaling, so the origin rests
                     // at 1 + 0.25 = 1.25.
                     SceneObject& child = o.world().createObject("Part", &o);
                     child.transform().setLocalPosition(Vec3(0, -1, 0));
                     child.transform().setLocalScale(Vec3(2, 0.5f, 2));
                     child.addComponent<BoxCollider>();
                 },
                 1.25f}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Body, GravityFlagOffFloats) {
    TestWorld w;
    Body& body = floatingBody(w, 1.0f);
    w.frames(60);
    // The body is put under no load, so a whole second must not shift it.
    EXPECT_FLOAT_EQ(body.transform().position().y, 10.0f);
    body.setUseGravity(true);
    w.frames(60);
    // The flag has to take effect on a body that has been still for a second. A fall of one second
    // under gravity near 9.8 covers about 5, so 6 leaves a margin.
    EXPECT_LT(body.transform().position().y, 6.0f);
}

TEST(Body, MovedByCodeJumpsThere) {
    TestWorld w;
    Body& body = floatingBody(w, 1.0f);
    w.frames(1);
    body.setVelocity(Vec3(0, 0, 6));
    w.frames(10);
    body.transform().setPosition(Vec3(5, 5, 5));
    w.frames(1);
    // The jump keeps the velocity: the step after it adds 6 / 60 = 0.1 to the new z of 5. A body
    // that ignored the move would still be near z = 1.
    EXPECT_NEAR(body.transform().position().z, 5.1f, 1e-4f);
    EXPECT_NEAR(body.transform().position().x, 5.0f, 1e-5f);
}

TEST(Body, BoxSizeChangedAtRunTimeChangesTheShape) {
    TestWorld w;
    w.box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    SceneObject& thing = w.object("Thing", Vec3(0, 1, 0));
    BoxCollider& box = thing.addComponent<BoxCollider>();
    thing.addComponent<Body>();
    w.frames(120);
    EXPECT_NEAR(thing.transform().position().y, 0.5f, 0.03f);
    // The box now reaches from about -1 to 2, so its lower part is inside the floor and the
    // contact has to lift it until it rests at half its new height, 1.5.
    box.setSize(Vec3(1, 3, 1));
    w.frames(120);
    EXPECT_NEAR(thing.transform().position().y, 1.5f, 0.03f);
    EXPECT_NEAR(box.bounds().size().y, 3.0f, 1e-4f);
}

}  // namespace
}  // namespace ys::test

namespace ys::test {
namespace {

/// A held body with a solid shelf on one side and another part on the other, a ball dropped on each.
struct PartCase {
    const char* name;
    // Whether the part under the right ball is a trigger; the shelf under the left ball is solid
    // in every case.
    bool trigger;
    // True lets the simulation move the rig; false holds it as a kinematic body.
    bool dynamicBody;
};

class BodyParts : public ::testing::TestWithParam<PartCase> {};

TEST_P(BodyParts, TriggerPartsOfASolidBodyPushNothing) {
    const PartCase& c = GetParam();
    TestWorld w;
    // The top is at y = -3, well under the parts, so a ball that falls through one is clearly
    // below it.
    w.box("Floor", Vec3(0, -3.5f, 0), Vec3(20, 1, 20));
    SceneObject& rig = w.object("Rig", Vec3(0));
    Body& body = rig.addComponent<Body>();
    // A floating heavy body moves by simulation but hardly at all when a ball lands on it.
    body.setKinematic(!c.dynamicBody);
    body.setUseGravity(false);
    body.setMass(1000.0f);
    // Shelf and part are children without a body, so both colliders belong to the one body on the
    // rig.
    SceneObject& shelf = w.object("Shelf", Vec3(-2, 0, 0), &rig);
    shelf.addComponent<BoxCollider>().setSize(Vec3(1, 0.2f, 1));
    SceneObject& part = w.object("Part", Vec3(2, 0, 0), &rig);
    auto& partBox = part.addComponent<BoxCollider>();
    partBox.setSize(Vec3(1, 0.2f, 1));
    partBox.setTrigger(c.trigger);
    SphereCollider& left = w.sphere("LeftBall", Vec3(-2, 1, 0), 0.2f);
    left.object().addComponent<Body>();
    SphereCollider& right = w.sphere("RightBall", Vec3(2, 1, 0), 0.2f);
    right.object().addComponent<Body>();
    w.frames(60);
    // Taken from the shelf's present position, because a simulated rig may have shifted a little;
    // 0.1 is half its thickness.
    const float shelfTop = shelf.transform().position().y + 0.1f;
    EXPECT_NEAR(left.transform().position().y, shelfTop + 0.2f, 0.03f) << "the solid shelf carries its ball";
    if (c.trigger) {
        EXPECT_LT(right.transform().position().y, shelfTop) << "fell through the trigger part";
        // The trigger still notices the ball passing through, and counts it once.
        EXPECT_EQ(w.count("Part<RightBall"), 1);
    } else {
        EXPECT_NEAR(right.transform().position().y, shelfTop + 0.2f, 0.03f);
        EXPECT_EQ(w.count("Part<RightBall"), 0);
    }
}

// The trigger part is tried on a held and on a simulated body; the solid part is the control case.
INSTANTIATE_TEST_SUITE_P(Cases, BodyParts,
                         ::testing::Values(PartCase{"HeldSolidPart", false, false},
                                           PartCase{"HeldTriggerPart", true, false},
                                           PartCase{"TriggerPartOfASimulatedBody", true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BodyParts, TriggerPartsLeaveWithTheirBody) {
    TestWorld w;
    SceneObject& rig = w.object("Rig", Vec3(0));
    rig.addComponent<Body>().setKinematic(true);
    rig.addComponent<BoxCollider>();
    SceneObject& reach = w.object("Reach", Vec3(0, 0, 2), &rig);
    reach.addComponent<BoxCollider>().setTrigger(true);
    // The ball spans z = 1.9 to 2.5 and Reach spans 1.5 to 2.5, so they overlap from the start.
    w.sphere("Enemy", Vec3(0, 0, 2.2f), 0.3f);
    w.frames(2);
    EXPECT_EQ(w.count("Reach<Enemy"), 1);
    rig.setActive(false);
    w.frames(2);
    // The ball stays in the world when the rig is switched off, so the ray does hit something and
    // the result can be dereferenced; that hit must not be Reach.
    EXPECT_FALSE(
        w.physics().raycast(Vec3(0, 0, 5), Vec3(0, 0, -1), 10, LayerMask::all())->collider->object().name() ==
        "Reach");
    rig.setActive(true);
    w.frames(2);
    // Coming back while still overlapping counts as a new enter.
    EXPECT_EQ(w.count("Reach<Enemy"), 2);
    w.world.destroy(rig);
    w.frames(2);
    // Destroying the rig must not add an enter.
    EXPECT_EQ(w.count("Reach<Enemy"), 2);
}

}  // namespace
}  // namespace ys::test

namespace ys::test {
namespace {

// The parameter is the x offset of the box and the ball from the body's origin.
class HeldAfterCreation : public ::testing::TestWithParam<float> {};

TEST_P(HeldAfterCreation, CarriesWhatLandsFarFromItsCentre) {
    TestWorld w;
    SceneObject& platform = w.object("Platform", Vec3(0));
    // Made kinematic after it was created as a simulated body, as a ragdoll holds its limbs.
    platform.addComponent<Body>().setKinematic(true);
    auto& box = platform.addComponent<BoxCollider>();
    box.setSize(Vec3(1, 0.2f, 1));
    // The load lands this far from the body's origin, so a platform that still gave way to it
    // would tip, more so at 2 or -6 than at 0.
    box.setCenter(Vec3(GetParam(), 0, 0));
    SphereCollider& ball = w.sphere("Ball", Vec3(GetParam(), 1, 0), 0.2f);
    ball.object().addComponent<Body>();
    w.frames(60);
    // Half the box plus the ball's radius: 0.1 + 0.2 = 0.3, whatever the offset.
    EXPECT_NEAR(ball.transform().position().y, 0.3f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Offsets, HeldAfterCreation, ::testing::Values(0.0f, 0.5f, 2.0f, -6.0f),
                         [](const auto& tested) {
                             // "3_x_minus_6": the case's place and its offset, in name characters.
                             std::string name = std::to_string(tested.index) + "_x_";
                             // Test names may not hold a minus sign or a dot. An offset of 0.5 at
                             // index 1 becomes "1_x_0_5", and the index keeps the names apart.
                             for (const char c : ::testing::PrintToString(tested.param)) {
                                 if (c == '-')
                                     name += "minus_";
                                 else
                                     name += c == '.' ? '_' : c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace ys::test
