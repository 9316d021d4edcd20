/*
 * Checks that a ConeTwistJoint holds two bodies together, limits how far one swings from the
 * other, and copes with either being destroyed. The tests place limbs so that their joint points
 * already meet, connect each to the one above, then kick or destroy one and let the world run.
 * Limits are measured in every step, since a brief break would not show in the final pose, while
 * the chain is judged after it has come down.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "platform/physics/ConeTwistJoint.h"

namespace ys::test {
namespace {

/// A limb hanging from a held one, kicked sideways: it swings but stays on its joint and in its cone.
struct JointCase {
    // In degrees, measured from hanging straight down.
    float swingLimit;
    Vec3 kick;
};

class Joint : public ::testing::TestWithParam<JointCase> {};

TEST_P(Joint, KeepsTheLimbWithinItsLimits) {
    const JointCase& c = GetParam();
    TestWorld w;
    SceneObject& upper = w.object("Upper", Vec3(0, 5, 0));
    upper.addComponent<BoxCollider>().setSize(Vec3(0.3f, 1, 0.3f));
    upper.addComponent<Body>().setKinematic(true);
    SceneObject& lower = w.object("Lower", Vec3(0, 4, 0));
    lower.addComponent<BoxCollider>().setSize(Vec3(0.3f, 1, 0.3f));
    Body& limb = lower.addComponent<Body>();
    auto& joint = lower.addComponent<ConeTwistJoint>();
    joint.connectedBody = upper.getComponent<Body>();
    // The top of the lower limb: 4 + 0.5 = 4.5, which is also the bottom of the upper one, 5 -
    // 0.5. The joint thus starts without a gap to pull shut.
    joint.anchor = Vec3(0, 0.5f, 0);
    joint.axis = Vec3(0, 1, 0);
    joint.swingLimit = c.swingLimit;
    // Brings both bodies and the joint into the simulation before the kick.
    w.frames(1);
    limb.addForce(c.kick, ForceMode::Impulse);
    float widest = 0.0f;
    for (int i = 0; i < 180; ++i) {
        w.frames(1);
        const Vec3 up = lower.transform().up();
        // up.y is the cosine of the tilt, so 0.94 is about 20 degrees. Rounding can take it just
        // past 1, where acos would give NaN, so it is clamped first.
        widest = std::max(widest, glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f))));
        const Vec3 top = lower.transform().transformPoint(joint.anchor);
        // The upper limb is held, so the joint point stays fixed at 0, 4.5, 0 and any distance
        // from it is a gap in the joint.
        ASSERT_LT(glm::distance(top, Vec3(0, 4.5f, 0)), 0.1f) << "came off its joint at step " << i;
    }
    // A limit acts once it is crossed, so a fast limb overshoots by about one step's turn.
    EXPECT_LT(widest, c.swingLimit + 8.0f);
    // Guards against a pass by a limb that hardly moved: a limit of 20 must see more than 10 and,
    // by the check above, less than 28.
    EXPECT_GT(widest, c.swingLimit * 0.5f) << "the kick should swing it out";
}

INSTANTIATE_TEST_SUITE_P(Cases, Joint,
                         ::testing::Values(JointCase{20, Vec3(3, 0, 0)}, JointCase{45, Vec3(0, 0, 4)},
                                           JointCase{10, Vec3(-2, 0, 1)}));

TEST(Joint, ChainCollapsesTogether) {
    TestWorld w;
    w.box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    SceneObject* previous = nullptr;
    std::vector<SceneObject*> limbs;
    for (int i = 0; i < 4; ++i) {
        // Centres are 0.6 apart, so the points 0.3 above one limb and 0.3 below the next one up
        // coincide. No limb is held, so the whole chain falls.
        SceneObject& limb =
            w.object("Limb" + std::to_string(i), Vec3(0, 3.0f - static_cast<float>(i) * 0.6f, 0));
        limb.addComponent<BoxCollider>().setSize(Vec3(0.2f, 0.5f, 0.2f));
        limb.addComponent<Body>();
        if (previous != nullptr) {
            auto& joint = limb.addComponent<ConeTwistJoint>();
            joint.connectedBody = previous->getComponent<Body>();
            joint.anchor = Vec3(0, 0.3f, 0);
            joint.axis = Vec3(0, 1, 0);
        }
        limbs.push_back(&limb);
        previous = &limb;
    }
    // A push to the side, because a chain dropped exactly upright could stay balanced on its end.
    limbs[1]->getComponent<Body>()->addForce(Vec3(3, 0, 0), ForceMode::Impulse);
    w.frames(300);
    for (std::size_t i = 1; i < limbs.size(); ++i) {
        // The two ends of one joint, each found through its own limb; the distance between them is
        // how far the joint has been pulled apart.
        const Vec3 joint = limbs[i]->transform().transformPoint(Vec3(0, 0.3f, 0));
        const Vec3 parentEnd = limbs[i - 1]->transform().transformPoint(Vec3(0, -0.3f, 0));
        EXPECT_LT(glm::distance(joint, parentEnd), 0.05f) << i;
        // If the chain still stood upright on its last limb, limb 1 would be at about 0.25 + 2 *
        // 0.6 = 1.45.
        EXPECT_LT(limbs[i]->transform().position().y, 1.0f) << "collapsed";
        EXPECT_GT(limbs[i]->transform().position().y, 0.0f) << "on the floor, not through it";
    }
}

}  // namespace
}  // namespace ys::test

namespace ys::test {
namespace {

TEST(Joint, DestroyingEitherLimbIsSafe) {
    // The joint sits on the lower limb, so the two runs differ: one removes the body it is
    // connected to, the other removes the joint with its owner.
    for (const bool destroyUpper : {true, false}) {
        TestWorld w;
        SceneObject& upper = w.object("Upper", Vec3(0, 5, 0));
        upper.addComponent<SphereCollider>().setRadius(0.2f);
        upper.addComponent<Body>().setKinematic(true);
        SceneObject& lower = w.object("Lower", Vec3(0, 4.5f, 0));
        lower.addComponent<SphereCollider>().setRadius(0.2f);
        Body& limb = lower.addComponent<Body>();
        auto& joint = lower.addComponent<ConeTwistJoint>();
        joint.connectedBody = upper.getComponent<Body>();
        w.frames(30);
        EXPECT_NEAR(lower.transform().position().y, 4.5f, 0.05f) << "held by its joint";
        w.world.destroy(destroyUpper ? upper : lower);
        w.frames(30);
        // joint and limb belong to the lower object, so they may be used only when the upper one
        // was destroyed.
        if (destroyUpper) {
            // The link must read as null once its target is gone, not keep pointing at it.
            EXPECT_EQ(joint.connectedBody, nullptr);
            EXPECT_LT(limb.transform().position().y, 4.0f) << "falls once the other limb is gone";
        }
        // Just the surviving limb's object is left in the physics world.
        EXPECT_EQ(w.physics().objectsInWorld(), 1);
    }
}

}  // namespace
}  // namespace ys::test
