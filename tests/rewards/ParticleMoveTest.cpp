#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/fx/ParticleSystem.h"
#include "rewards/ParticleMove.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

struct Effects {
    Effects() { g.load("Particles"); }
    [[nodiscard]] ParticleMove& move(std::string_view name) const {
        ParticleMove* m = g.object(name).getComponent<ParticleMove>();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    [[nodiscard]] ParticleSystem& system(std::string_view name) const {
        return *g.object(name).getComponent<ParticleSystem>();
    }
    GameWorld g;
};

/// A resting particle at a local position; `size` tells the particles apart.
Particle particle(Vec3 local, float remaining, float start, float size) {
    Particle p;
    p.position = local;
    p.remainingLifetime = remaining;
    p.startLifetime = start;
    p.size = size;
    return p;
}

std::vector<Particle> sortedBySize(const ParticleSystem& system) {
    std::vector<Particle> out(50);
    out.resize(static_cast<std::size_t>(system.getParticles(out)));
    std::sort(out.begin(), out.end(), [](const Particle& a, const Particle& b) { return a.size < b.size; });
    return out;
}

TEST(CoinParticles, ThePullDrawsEachParticleTowardTheCentreByItsLifeLeft) {
    Effects e;
    e.g.world.runFrame();  // the effects find their systems
    ParticleMove& a = e.move("Effect");
    ParticleMove& b = e.move("Second");
    // Effect stands at (2, 0, 0), its centre 1 above; in local space the centre is (0, 1, 0).
    const std::vector<Particle> many = {particle({4, 1, 0}, 2.0f, 2.0f, 1),   // just born: stays
                                        particle({4, 1, 0}, 0.0f, 2.0f, 2),   // at its end: on the centre
                                        particle({0, 5, 0}, 1.0f, 2.0f, 3)};  // half: half way
    e.system("Effect").setParticles(many);
    e.system("Second").setParticles(std::vector<Particle>{particle({0, -3, 0}, 1.0f, 4.0f, 1)});
    a.isMove = true;
    b.isMove = true;
    // Both pull through the one shared buffer, the larger first.
    a.everyFrame();
    b.everyFrame();

    const std::vector<Particle> pa = sortedBySize(e.system("Effect"));
    ASSERT_EQ(pa.size(), 3u);
    EXPECT_EQ(pa[0].position, Vec3(4, 1, 0));
    EXPECT_EQ(pa[1].position, Vec3(0, 1, 0));
    EXPECT_EQ(pa[2].position, Vec3(0, 3, 0));
    EXPECT_EQ(a.count, 3);

    const std::vector<Particle> pb = sortedBySize(e.system("Second"));
    ASSERT_EQ(pb.size(), 1u);
    EXPECT_EQ(pb[0].position, Vec3(0, 0, 0));  // a quarter of its life left: 4 × 0.25 from the centre
    EXPECT_EQ(b.count, 1);

    // Not pulling: nothing moves.
    a.isMove = false;
    e.system("Effect").setParticles(many);
    a.everyFrame();
    EXPECT_EQ(sortedBySize(e.system("Effect"))[1].position, Vec3(4, 1, 0));
}

TEST(CoinParticles, PlaysOneSecondPullsForAFifthThenFliesToTheCounter) {
    Effects e;
    ParticleMove& m = e.move("Effect");
    // The counter stands at the screen's middle: the camera's own point, raised 1.5.
    EXPECT_NEAR(m.Target.x, 0.0f, 1e-4f);
    EXPECT_NEAR(m.Target.y, 7.5f, 1e-4f);
    EXPECT_EQ(m.distanceZ, &e.g.object("Depth"));

    int frame = 0;
    const auto until = [&](int target) {
        for (; frame < target; ++frame) e.g.world.runFrame();
    };
    until(1);
    EXPECT_TRUE(e.system("Effect").isPlaying());
    until(57);  // 0.95 s
    EXPECT_FALSE(m.isMove);
    EXPECT_EQ(e.system("Effect").gravityModifier, 1.0f);
    until(63);  // 1.05 s
    EXPECT_TRUE(m.isMove);
    EXPECT_EQ(e.system("Effect").gravityModifier, 0.0f);
    EXPECT_EQ(e.g.object("Effect").transform().position(), Vec3(2, 0, 0));
    until(75);  // 1.25 s: flying, no longer pulling
    EXPECT_FALSE(m.isMove);
    const Vec3 mid = e.g.object("Effect").transform().position();
    EXPECT_GT(mid.z, 0.0f);
    EXPECT_LT(mid.z, 5.0f);
    until(105);  // 1.75 s: landed 0.5 s after the pull ended
    const Vec3 end = e.g.object("Effect").transform().position();
    EXPECT_NEAR(end.x, 0.0f, 1e-4f);
    EXPECT_NEAR(end.y, 7.5f, 1e-4f);
    EXPECT_NEAR(end.z, 5.0f, 1e-4f);
}

TEST(CoinParticles, WithoutAParticleSystemTheEffectSwitchesOff) {
    Effects e;
    e.g.world.runFrame();
    ParticleMove& bare = e.move("Bare");
    EXPECT_FALSE(bare.enabled());
    EXPECT_EQ(bare.system, nullptr);
    for (int i = 0; i < 80; ++i) e.g.world.runFrame();
    EXPECT_EQ(bare.count, 0);
}

}  // namespace
}  // namespace ys
