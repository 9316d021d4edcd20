/*
 * Checks that physics repeats itself exactly and that frame time is turned into whole steps. The
 * first test plays one script twice, each time in a new world, and compares the final poses bit by
 * bit. The second feeds frames of uneven length to one world and follows the step count, which
 * depends on the time left over from earlier frames.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PhysicsTestSupport.h"
#include "platform/physics/ConeTwistJoint.h"

namespace ys::test {
namespace {

/// A scripted scene: crates tumbling onto a floor, a kinematic sweeper driven by its transform,
/// bullets fired into the pile and a hanging chain; returns every pose after some seconds.
std::vector<float> runScript() {
    TestWorld w;
    w.box("Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    std::vector<SceneObject*> moving;
    for (int i = 0; i < 12; ++i) {
        const float f = static_cast<float>(i);
        SceneObject& crate =
            w.object("Crate" + std::to_string(i), Vec3(0.3f * f - 1.5f, 1.0f + 0.7f * f, 0.2f * f));
        // Each crate is turned differently, so they land on edges and corners and give the solver
        // many changing contacts, where a difference in order would show.
        crate.transform().setEulerAngles(Vec3(f * 13.0f, f * 29.0f, f * 7.0f));
        crate.addComponent<BoxCollider>().setSize(Vec3(0.5f + 0.05f * f, 0.4f, 0.6f));
        crate.addComponent<Body>().setMass(1.0f + 0.1f * f);
        moving.push_back(&crate);
    }
    // Moves 0.04 a frame, so in 240 frames it goes from x = -6 to 3.6, through the crates and
    // short of the chain at x = 4.
    SceneObject& sweeper = w.object("Sweeper", Vec3(-6, 0.5f, 0));
    sweeper.addComponent<BoxCollider>().setSize(Vec3(0.5f, 1, 6));
    sweeper.addComponent<Body>().setKinematic(true);
    SceneObject* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        SceneObject& limb =
            w.object("Limb" + std::to_string(i), Vec3(4, 4.0f - static_cast<float>(i) * 0.6f, 0));
        limb.addComponent<SphereCollider>().setRadius(0.25f);
        Body& body = limb.addComponent<Body>();
        // The first limb has no predecessor and is held; the other two hang from the one before.
        body.setKinematic(previous == nullptr);
        if (previous != nullptr) {
            auto& joint = limb.addComponent<ConeTwistJoint>();
            joint.connectedBody = previous->getComponent<Body>();
            joint.anchor = Vec3(0, 0.3f, 0);
            joint.axis = Vec3(0, 1, 0);
        }
        moving.push_back(&limb);
        previous = &limb;
    }
    std::vector<Body*> bullets;
    for (int i = 0; i < 4; ++i) {
        SceneObject& bullet = w.object("Bullet" + std::to_string(i), Vec3(0, 0.5f, -10));
        bullet.addComponent<SphereCollider>().setRadius(0.1f);
        Body& body = bullet.addComponent<Body>();
        body.setUseGravity(false);
        bullets.push_back(&body);
        moving.push_back(&bullet);
    }
    for (int frame = 0; frame < 240; ++frame) {
        sweeper.transform().setPosition(sweeper.transform().position() + Vec3(0.04f, 0, 0));
        // Fires in frames 5, 35 and so on up to 215. That is eight shots, so each of the four
        // bullets is used twice and the reuse is part of the script.
        if (frame % 30 == 5) {
            Body& b = *bullets[static_cast<std::size_t>(frame / 30) % bullets.size()];
            b.transform().setPosition(Vec3(0.1f * static_cast<float>(frame % 7), 0.5f, -10));
            // Stops the bullet's earlier flight, so the impulse starts from rest.
            b.setVelocity(Vec3(0));
            b.addForce(Vec3(0, 0, 40), ForceMode::Impulse);
        }
        // The crates were added first, so index 3 is the fourth crate.
        if (frame == 60) moving[3]->getComponent<Body>()->addForceAtPosition(Vec3(50, 0, 0), Vec3(0, 3, 0));
        w.frames(1);
    }
    std::vector<float> poses;
    for (SceneObject* o : moving) {
        const Vec3 p = o->transform().position();
        const Quat q = o->transform().rotation();
        // Seven floats for each of the 19 objects, in the order they were created, so equal
        // indices mean the same object in both runs.
        poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return poses;
}

TEST(Determinism, SameScriptGivesBitIdenticalPoses) {
    const std::vector<float> first = runScript();
    const std::vector<float> second = runScript();
    // Must hold before memcmp, which reads first.size() floats from both buffers.
    ASSERT_EQ(first.size(), second.size());
    // Compares bits, not values: 0.0 and -0.0 would count as different, and no tolerance hides a
    // drift.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST(Determinism, LongFramesRunSeveralStepsAndCarryTheRest) {
    TestWorld w;
    // Asks for physics before the first frame, so that its steps are counted from zero.
    w.physics();
    // Time for 2.5 steps: two are run and half a step is carried over.
    w.world.runFrame(PhysicsSystem::kStepTicks * 5 / 2);
    EXPECT_EQ(w.physics().stepCount(), 2);
    // The carried half and this half make one whole step, the third.
    w.world.runFrame(PhysicsSystem::kStepTicks / 2);
    EXPECT_EQ(w.physics().stepCount(), 3);
    // A frame worth 100 steps is cut off at kMaxStepsPerFrame.
    w.world.runFrame(PhysicsSystem::kStepTicks * 100);
    EXPECT_EQ(w.physics().stepCount(), 3 + PhysicsSystem::kMaxStepsPerFrame);
    w.frames(4);
    // Four frames add exactly four steps, so the time cut off above is not made up later.
    EXPECT_EQ(w.physics().stepCount(), 7 + PhysicsSystem::kMaxStepsPerFrame) << "headless: one step a frame";
}

}  // namespace
}  // namespace ys::test
