// Counts heap allocations of physics steps in steady state: bullets taken from a pool, fired
// through enemies and fired again must not allocate once everything has been seen once.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "support/CountingNew.h"

namespace ys::test {
namespace {

TEST(PhysicsAllocations, SteadyStepsAllocateNothing) {
    TestWorld w;
    w.enters.reserve(4096);
    w.box("Floor", Vec3(0, -0.5f, 20), Vec3(10, 1, 60));
    for (int e = 0; e < 8; ++e) {
        BoxCollider& enemy =
            w.box("Enemy", Vec3(static_cast<float>(e % 3) - 1.0f, 1, 10.0f + static_cast<float>(e) * 2.0f),
                  Vec3(1, 2, 0.3f), true);
        enemy.setCenter(Vec3(0, 0.1f, 0));
        enemy.object().addComponent<Body>().setKinematic(true);
    }
    BoxCollider& rig = w.box("Rig", Vec3(0, 1, 0), Vec3(1), true);
    rig.object().addComponent<Body>().setKinematic(true);
    std::vector<Body*> bullets;
    for (int b = 0; b < 10; ++b) {
        SphereCollider& ball = w.sphere("Bullet", Vec3(0, 1, -50), 0.05f, true);
        Body& body = ball.object().addComponent<Body>();
        body.setUseGravity(false);
        bullets.push_back(&body);
    }
    int shot = 0;
    const auto frame = [&] {
        Transform& t = rig.transform();
        t.setPosition(t.position().z > 30.0f ? Vec3(0, 1, 0) : t.position() + Vec3(0, 0, 0.2f));
        Body& bullet = *bullets[static_cast<std::size_t>(shot++) % bullets.size()];
        bullet.object().setActive(false);
        bullet.object().setActive(true);
        bullet.transform().setPosition(Vec3(static_cast<float>(shot % 3) - 1.0f, 1, 0));
        bullet.setVelocity(Vec3(0));
        bullet.setKinematic(true);
        bullet.setKinematic(false);
        bullet.addForce(Vec3(0, 0, 40), ForceMode::Impulse);
        w.physics().stepOnce();
    };
    for (int i = 0; i < 300; ++i) frame();
    const std::size_t entersBefore = w.enters.size();
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 300; ++i) frame();
              }),
              0);
    EXPECT_GT(w.enters.size(), entersBefore) << "the steps did deliver enters";
}

}  // namespace
}  // namespace ys::test
