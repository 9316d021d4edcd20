/*
 * Casts rays into small worlds and checks which collider answers first, under layer masks, limited
 * reach, switched-off parts and parents that move. Worlds are built through TestWorld and run for
 * a frame or more before the first ray, so the colliders are in the simulation by then. One test
 * reads a collider's bounds instead and needs no frame.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsTestSupport.h"

namespace ys::test {
namespace {

/// Two boxes ahead of the ray's origin along +z: "Near" on layer 10 at z 5, "Far" on layer 12 at z 9.
struct RayCase {
    const char* name;
    LayerMask mask;
    float maxDistance;
    // Null when the ray must miss; `distance` is then not read.
    const char* hit;
    float distance;
};

class Raycast : public ::testing::TestWithParam<RayCase> {};

TEST_P(Raycast, HitsTheFirstMaskedColliderWithinReach) {
    const RayCase& c = GetParam();
    TestWorld w;
    // Near is a trigger and Far is solid, so a ray must stop at both kinds. A box of size 1
    // centred at z 5 has its front face at 4.5, and the one at 9 has it at 8.5.
    w.box("Near", Vec3(0, 0, 5), Vec3(1), true).object().setLayer(10);
    w.box("Far", Vec3(0, 0, 9), Vec3(1)).object().setLayer(12);
    w.frames(1);
    // The direction has length 2 while distances are expected in world units, so its length must
    // scale neither the result nor the reach.
    const auto hit = w.physics().raycast(Vec3(0), Vec3(0, 0, 2), c.maxDistance, c.mask);
    if (c.hit == nullptr) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name(), c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Raycast,
                         ::testing::Values(RayCase{"Everything", LayerMask::all(), 100, "Near", 4.5f},
                                           RayCase{"OnlyLayer12", LayerMask::of(12), 100, "Far", 8.5f},
                                           RayCase{"OnlyLayer10", LayerMask::of(10), 100, "Near", 4.5f},
                                           RayCase{"NeitherLayer", LayerMask::of(3), 100, nullptr, 0},
                                           RayCase{"ShortOfNear", LayerMask::all(), 4.4f, nullptr, 0},
                                           RayCase{"JustReachesNear", LayerMask::all(), 4.6f, "Near", 4.5f},
                                           RayCase{"Layer12ShortOfFar", LayerMask::of(12), 8.0f, nullptr, 0},
                                           RayCase{"Endless", LayerMask::of(12),
                                                   std::numeric_limits<float>::infinity(), "Far", 8.5f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Raycast, DisabledAndInactiveCollidersAreMissed) {
    TestWorld w;
    BoxCollider& near = w.box("Near", Vec3(0, 0, 5), Vec3(1));
    w.box("Far", Vec3(0, 0, 9), Vec3(1));
    w.frames(1);
    // No frame runs between the switch and the ray: the collider must be gone from raycasts at
    // once.
    near.setEnabled(false);
    EXPECT_EQ(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), 100)->collider->object().name(), "Far");
    // Near is put back first, so that the second miss comes from the inactive object alone.
    near.setEnabled(true);
    w.frames(1);
    near.object().setActive(false);
    EXPECT_EQ(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), 100)->collider->object().name(), "Far");
}

TEST(Raycast, FindsTheRightColliderOfACompound) {
    TestWorld w;
    SceneObject& enemy = w.object("Enemy", Vec3(0, 0, 5));
    enemy.addComponent<Body>().setKinematic(true);
    SceneObject& head = w.object("Head", Vec3(0, 2, 5), &enemy);
    head.addComponent<SphereCollider>().setRadius(0.3f);
    head.setLayer(4);
    enemy.addComponent<BoxCollider>();
    w.frames(1);
    const auto torso = w.physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), 100);
    ASSERT_TRUE(torso.has_value());
    EXPECT_EQ(torso->collider->object().name(), "Enemy");
    const auto top = w.physics().raycast(Vec3(0, 2, 0), Vec3(0, 0, 1), 100);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->collider->object().name(), "Head");
    EXPECT_EQ(top->collider->attachedBody(), enemy.getComponent<Body>());
    // The mask is held against the layer of the collider's own object: Head is on layer 4, so a
    // mask of layer 0 skips it, whatever the layer of the Enemy that carries the Body.
    EXPECT_FALSE(w.physics().raycast(Vec3(0, 2, 0), Vec3(0, 0, 1), 100, LayerMask::of(0)).has_value());
}

TEST(Bounds, FollowTheTransform) {
    TestWorld w;
    BoxCollider& box = w.box("Box", Vec3(1, 2, 3), Vec3(2, 4, 6));
    box.setCenter(Vec3(0, 1, 0));
    box.transform().setLocalScale(Vec3(0.5f));
    box.transform().setEulerAngles(Vec3(0, 90, 0));
    // Size (2, 4, 6) halved is (1, 2, 3), and the quarter turn about y swaps x and z to give (3,
    // 2, 1). The centre offset is scaled too: y is 2 + 0.5 * 1 = 2.5.
    const WorldBounds b = box.bounds();
    EXPECT_NEAR(b.center().x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.center().y, 2.5f, 1e-5f);
    EXPECT_NEAR(b.size().x, 3.0f, 1e-5f);
    EXPECT_NEAR(b.size().y, 2.0f, 1e-5f);
    EXPECT_NEAR(b.size().z, 1.0f, 1e-5f);
}

TEST(Raycast, AColliderMovedFromAboveIsWhereItWentOnTheFrameItMovedAndStillOnesAreLeftAlone) {
    TestWorld w;
    SceneObject& rig = w.object("Rig", Vec3(0));
    SceneObject& arm = w.object("Arm", Vec3(0), &rig);
    SceneObject& hand = w.object("Hand", Vec3(0), &arm);
    hand.addComponent<BoxCollider>().setSize(Vec3(1));
    w.box("Post", Vec3(-20, 0, 0), Vec3(1));
    w.frames(2);
    const auto handAt = [&](Vec3 at) {
        const auto hit = w.physics().raycast(at + Vec3(0, 10, 0), Vec3(0, -1, 0), 20.0f);
        return hit.has_value() && &hit->collider->object() == &hand;
    };
    struct Case {
        const char* what;
        std::function<void()> move;
        Vec3 handAt;
        // How much movesPushed() must grow over the one frame. Post stands still throughout, so
        // pushing it would make the count too high.
        int pushes;
    };
    const Case cases[] = {
        {"nothing", [] {}, Vec3(0), 0},
        {"the arm moved", [&] { arm.transform().setLocalPosition(Vec3(3, 0, 0)); }, Vec3(3, 0, 0), 1},
        {"the arm held there", [] {}, Vec3(3, 0, 0), 0},
        {"the rig moved", [&] { rig.transform().setPosition(Vec3(0, 0, 4)); }, Vec3(3, 0, 4), 1},
        {"the arm set where it is", [&] { arm.transform().setLocalPosition(Vec3(3, 0, 0)); }, Vec3(3, 0, 4),
         0},
        {"the rig moved and put back",
         [&] {
             // Only the pose the frame finds counts: leaving and returning before it runs pushes
             // nothing.
             rig.transform().setPosition(Vec3(9, 0, 9));
             rig.transform().setPosition(Vec3(0, 0, 4));
         },
         Vec3(3, 0, 4), 0},
        {"the hand turned", [&] { hand.transform().setLocalEulerAngles(Vec3(0, 45, 0)); }, Vec3(3, 0, 4), 1},
    };
    // The cases share one hierarchy and build on each other, so their order matters: the arm's x 3
    // still holds when the rig moves to z 4, which puts the hand at (3, 0, 4).
    for (const Case& c : cases) {
        const std::int64_t before = w.physics().movesPushed();
        c.move();
        w.frames(1);
        EXPECT_TRUE(handAt(c.handAt)) << c.what;
        EXPECT_EQ(w.physics().movesPushed() - before, c.pushes) << c.what;
    }
    EXPECT_FALSE(handAt(Vec3(0))) << "nothing is left where the hand stood first";
}

}  // namespace
}  // namespace ys::test
