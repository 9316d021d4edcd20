/*
 * Runs a particle system inside a throwaway World and compares its live particles with counts,
 * positions and velocities worked out by hand. All tests but the last build the system through
 * makeSystem, start it with play() and then step the world in frames of 1/60 s. A burst at time
 * zero is emitted inside play() itself, so some tests read particles before a frame has run.
 * Particles are read through particles(), which shows the current state, so a test that needs
 * earlier values copies them into a vector first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/fx/ParticleSystem.h"
#include "platform/world/World.h"

namespace ys {
namespace {

// Length of one world frame in seconds, for writing a lifetime as a fraction of a frame.
constexpr float kFrame = 1.0f / 60.0f;

/// A live object with a particle system that does not start by itself; `setUp` configures it
/// before anything is emitted.
template <class SetUp>
ParticleSystem& makeSystem(World& world, SetUp setUp, const char* name = "Effect") {
    SceneObject& o = world.createObject(name);
    // The object is inactive while the component is added, so the system is not activated until
    // its fields are set. With the object active, play-on-awake could act on default values.
    o.setActive(false);
    auto& system = o.addComponent<ParticleSystem>();
    system.playOnAwake = false;
    // With no steady rate, a test that sets only bursts can count its particles exactly. This
    // comes before `setUp`, which may set a rate of its own.
    system.rateOverTime = 0.0f;
    setUp(system);
    o.setActive(true);
    return system;
}

// Start speed zero leaves the particles nothing to move them, so the positions written back must
// survive the next frame exactly. The x value is the index, which also shows that the order is
// kept.
TEST(ParticleSystem, ParticlesReadModifiedAndWrittenBackKeepCountAndPositions) {
    World world;
    ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) {
        s.bursts = {{0.0f, 50}};
        s.startSpeed = 0.0f;
    });
    system.play();
    world.runFrame();

    // Far larger than the 50 live particles, so the returned count, not the buffer size, tells how
    // many entries were filled.
    static std::array<Particle, 1000> buffer;
    const int count = system.getParticles(buffer);
    ASSERT_EQ(count, 50);
    for (int i = 0; i < count; ++i)
        buffer[static_cast<std::size_t>(i)].position = Vec3(static_cast<float>(i), 2, 0);
    // Only the filled part goes back. Passing the whole buffer would hand over 950 entries that
    // were never read from the system.
    system.setParticles(std::span(buffer).first(static_cast<std::size_t>(count)));
    world.runFrame();

    ASSERT_EQ(system.particleCount(), 50);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(system.particles()[static_cast<std::size_t>(i)].position,
                  Vec3(static_cast<float>(i), 2, 0));
}

// Four particles are born in play(). One is written back with no life left and one with half a
// frame, so a single step of 1/60 s finishes both and leaves 4 - 2 = 2.
TEST(ParticleSystem, WrittenBackLifetimesDecideWhoDies) {
    World world;
    ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) { s.bursts = {{0.0f, 4}}; });
    system.play();
    std::vector<Particle> copy(system.particles().begin(), system.particles().end());
    copy[1].remainingLifetime = 0.0f;
    copy[3].remainingLifetime = kFrame / 2;
    system.setParticles(copy);
    world.runFrame();
    EXPECT_EQ(system.particleCount(), 2);
}

// Thirty frames are 0.5 s, so the vertical velocity should change by -9.81 * modifier * 0.5: 0 for
// modifier 0, about -2.45 for 0.5 and about -4.9 for 1.
TEST(ParticleSystem, GravityModifierScalesTheFallAndZeroStopsIt) {
    for (float modifier : {0.0f, 0.5f, 1.0f}) {
        World world;
        ParticleSystem& system = makeSystem(world, [&](ParticleSystem& s) {
            s.bursts = {{0.0f, 10}};
            s.startSpeed = 2.0f;
            s.gravityModifier = modifier;
        });
        system.play();
        const std::vector<Particle> born(system.particles().begin(), system.particles().end());
        world.runFrames(30);
        ASSERT_EQ(system.particleCount(), 10);
        // Comparing by index needs every particle to be alive and in its original order, which is
        // why the count is asserted first.
        for (std::size_t i = 0; i < born.size(); ++i) {
            const Particle& p = system.particles()[i];
            EXPECT_NEAR(p.velocity.y - born[i].velocity.y, -9.81f * modifier * 0.5f, 1e-4f) << modifier;
            // Without gravity the path is a straight line, so the position after 0.5 s is the
            // birth position plus half the velocity.
            if (modifier == 0.0f) {
                const Vec3 expected = born[i].position + born[i].velocity * 0.5f;
                EXPECT_NEAR(glm::distance(p.position, expected), 0.0f, 1e-4f);
            }
        }
    }
}

// The modifier is read while particles fly, not fixed at birth: after 20 frames of falling it
// drops to zero and the speed gained so far must stay.
TEST(ParticleSystem, SwitchingGravityOffMidFlightLeavesOnlyTheVelocity) {
    World world;
    ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) {
        s.bursts = {{0.0f, 5}};
        s.gravityModifier = 1.0f;
    });
    system.play();
    world.runFrames(20);
    system.gravityModifier = 0.0f;
    const std::vector<Particle> before(system.particles().begin(), system.particles().end());
    world.runFrames(12);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Particle& p = system.particles()[i];
        // Exact equality holds because nothing may touch the velocity any more. The position gets
        // a tolerance, since twelve steps of 1/60 s add up to 0.2 s only within rounding.
        EXPECT_EQ(p.velocity, before[i].velocity);
        EXPECT_NEAR(glm::distance(p.position, before[i].position + before[i].velocity * 0.2f), 0.0f, 1e-4f);
    }
}

// Both sources of particles push against the cap: bursts of 5000 and a rate of about 17 a frame.
// The first burst is cut to 100 within play(), and the second, at 0.5 s, must not lift the count
// either.
TEST(ParticleSystem, CapHoldsUnderALargeBurstAndSteadyRate) {
    World world;
    ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) {
        s.maxParticles = 100;
        s.bursts = {{0.0f, 5000}, {0.5f, 5000}};
        s.rateOverTime = 1000.0f;
    });
    system.play();
    EXPECT_EQ(system.particleCount(), 100);
    for (int i = 0; i < 60; ++i) {
        world.runFrame();
        ASSERT_LE(system.particleCount(), 100);
    }
    // Also guards against a cap that blocks new particles for good: after a second the system must
    // still be full.
    EXPECT_EQ(system.particleCount(), 100);
}

// The fraction of a particle left over in a frame is carried to the next, and just whole ones are
// emitted. At 7.5 per second, 60 frames give 7.5, so 7, while 120 frames give 15 and not 14. At 1
// per second, 59 frames are still short of the first.
TEST(ParticleSystem, RateEmitsWholeParticlesOverTime) {
    struct Case {
        float rate;
        int frames;
        int expected;
    };
    for (const Case& c : {Case{30.0f, 60, 30}, Case{7.5f, 60, 7}, Case{7.5f, 120, 15}, Case{100.0f, 60, 100},
                          Case{45.0f, 30, 22}, Case{1.0f, 59, 0}}) {
        World world;
        ParticleSystem& system = makeSystem(world, [&](ParticleSystem& s) {
            s.rateOverTime = c.rate;
            // Ten seconds outlasts the longest case of 2 s, so no particle dies and the count
            // equals the number emitted. The 5 s duration likewise keeps a cycle from ending.
            s.startLifetime = 10.0f;
            s.duration = 5.0f;
        });
        system.play();
        world.runFrames(c.frames);
        EXPECT_EQ(system.particleCount(), c.expected)
            << c.rate << " per second over " << c.frames << " frames";
    }
}

// Emitting and playing end at different times: emission at the 1 s duration, playing when the last
// particle is gone.
TEST(ParticleSystem, OneShotStopsEmittingAfterItsDurationAndEndsWithItsLastParticle) {
    World world;
    ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) {
        s.looping = false;
        s.duration = 1.0f;
        s.rateOverTime = 10.0f;
        s.startLifetime = 0.5f;
    });
    system.play();
    world.runFrames(60);
    EXPECT_FALSE(system.isEmitting());
    EXPECT_TRUE(system.isPlaying()) << "its particles are still showing";
    const int left = system.particleCount();
    EXPECT_GT(left, 0);
    // Lifetime 0.5 s is 30 frames, and one more leaves room for a particle born at the very end of
    // the duration.
    world.runFrames(31);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_FALSE(system.isPlaying());
}

TEST(ParticleSystem, LoopingBurstsComeRoundEachCycle) {
    World world;
    ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) {
        s.duration = 0.5f;
        s.bursts = {{0.0f, 3}, {0.25f, 1}};
        s.startLifetime = 10.0f;
    });
    system.play();
    // Frame 60 is the exact start of the third cycle, so its burst of 3 must fire in that frame.
    // The long lifetime lets the counts add up.
    world.runFrames(60);  // cycles start at 0, 0.5 and 1.0 s; the 0.25 burst at 0.25 and 0.75 s
    EXPECT_EQ(system.particleCount(), 3 + 1 + 3 + 1 + 3);
}

// At 60 per second one particle appears each frame, hence 10. Unlike a one-shot that runs out,
// stop() makes isPlaying() false at once even though particles remain, and those keep being
// simulated until they expire or clear() removes them.
TEST(ParticleSystem, StopEndsEmissionAndClearRemovesTheParticles) {
    World world;
    ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) { s.rateOverTime = 60.0f; });
    system.play();
    world.runFrames(10);
    system.stop();
    EXPECT_FALSE(system.isPlaying());
    world.runFrames(10);
    EXPECT_EQ(system.particleCount(), 10) << "live particles fly on";
    system.clear();
    EXPECT_EQ(system.particleCount(), 0);
}

// A second play() resets the clock to zero and fires the time-zero burst again at once, giving 8 +
// 8 = 16 without a frame in between.
TEST(ParticleSystem, PlayingAgainBurstsAgainAndKeepsLiveParticles) {
    World world;
    ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) {
        s.looping = false;
        s.duration = 1.0f;
        s.bursts = {{0.0f, 8}};
    });
    system.play();
    world.runFrames(5);
    system.play();
    EXPECT_EQ(system.particleCount(), 16);
    EXPECT_EQ(system.systemTicks(), 0);
}

// The particle is born at (0, 1, 0) with no speed, then the system moves to x = 5. In local space
// the particle is carried along; in world space it stays behind.
TEST(ParticleSystem, LocalParticlesFollowTheSystemAndWorldOnesStay) {
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        World world;
        ParticleSystem& system = makeSystem(world, [&](ParticleSystem& s) {
            s.bursts = {{0.0f, 1}};
            s.startSpeed = 0.0f;
            s.simulationSpace = space;
        });
        system.transform().setPosition(Vec3(0, 1, 0));
        system.play();
        world.runFrame();
        system.transform().setPosition(Vec3(5, 1, 0));
        world.runFrame();
        const Vec3 seen = system.worldPosition(system.particles()[0]);
        EXPECT_EQ(seen, space == SimulationSpace::Local ? Vec3(5, 1, 0) : Vec3(0, 1, 0));
        // Converting to world space and back must return the stored position, in both spaces.
        EXPECT_LT(glm::distance(system.toSimulationSpace(seen), system.particles()[0].position), 1e-5f);
    }
}

// The direction is given in the system's local space, so turning the system turns the cone. With
// world simulation the stored velocities are already rotated and can be measured against +z
// directly.
TEST(ParticleSystem, ParticlesLeaveWithinTheConeAtTheStartSpeed) {
    World world;
    ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) {
        s.bursts = {{0.0f, 200}};
        s.spreadAngle = 20.0f;
        s.startSpeed = 3.0f;
        s.direction = Vec3(0, 1, 0);
        s.simulationSpace = SimulationSpace::World;
    });
    system.transform().setLocalEulerAngles(Vec3(90, 0, 0));  // local up now points along +z
    system.play();
    for (const Particle& p : system.particles()) {
        EXPECT_NEAR(glm::length(p.velocity), 3.0f, 1e-4f);
        const float angle = glm::degrees(std::acos(glm::dot(glm::normalize(p.velocity), Vec3(0, 0, 1))));
        // The spread is measured from the cone's axis to the velocity. The extra 0.01 degree
        // absorbs rounding.
        EXPECT_LE(angle, 20.01f);
    }
}

// Randomness comes from the world's seed, so two fresh worlds with seed 7 must agree exactly, and
// seed 8 must differ.
TEST(ParticleSystem, TheSameSeedGivesTheSameParticles) {
    auto velocities = [](std::uint64_t seed) {
        World world(seed);
        ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) { s.bursts = {{0.0f, 20}}; });
        system.play();
        std::vector<Vec3> v;
        for (const Particle& p : system.particles()) v.push_back(p.velocity);
        return v;
    };
    EXPECT_EQ(velocities(7), velocities(7));
    EXPECT_NE(velocities(7), velocities(8));
}

// After 30 frames the particle is 0.5 s into a 1 s life, so each checked channel is halfway: red
// falls from 1, blue rises from 0 and alpha falls from 1, all reaching 0.5.
TEST(ParticleSystem, ColourRunsFromStartToEndOverLifetime) {
    World world;
    ParticleSystem& system = makeSystem(world, [](ParticleSystem& s) {
        s.bursts = {{0.0f, 1}};
        s.startLifetime = 1.0f;
        s.startColor = Color(1, 0, 0, 1);
        s.colorOverLifetime = true;
        s.endColor = Color(0, 0, 1, 0);
    });
    system.play();
    world.runFrames(30);
    const Color c = system.particles()[0].color;
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.b, 0.5f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
}

// Built by hand because makeSystem turns play-on-awake off. Activating the object starts the
// system with no call to play().
TEST(ParticleSystem, PlayOnAwakeStartsWhenCreatedAndDisabledFreezes) {
    World world;
    SceneObject& o = world.createObject("Sparks");
    o.setActive(false);
    auto& system = o.addComponent<ParticleSystem>();
    system.rateOverTime = 60.0f;
    o.setActive(true);
    EXPECT_TRUE(system.isPlaying());
    world.runFrames(10);
    EXPECT_EQ(system.particleCount(), 10);
    const Vec3 first = system.particles()[0].position;
    // A disabled system neither emits nor moves its particles: ten more frames at one per frame
    // would otherwise give 20.
    system.setEnabled(false);
    world.runFrames(10);
    EXPECT_EQ(system.particleCount(), 10);
    EXPECT_EQ(system.particles()[0].position, first);
}

}  // namespace
}  // namespace ys
