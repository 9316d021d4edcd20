/*
 * Drives a started run with simulated touches and keys and checks where the rig and its follow
 * camera end up. Running loads and starts the level, and its drag turns two screen fractions into
 * a press, a row of moves and a release, one world frame apart. The tests then read the rig's
 * position, yaw and speed. Input is scheduled for the next frame, so a runFrame has to follow
 * before its effect can be read.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

// The touches share one height on the screen, so the drags are purely horizontal.
constexpr float kRow = 0.3f;

/// Yaw of a rotation in degrees, -180..180.
float yaw(const Transform& t) {
    // Euler angles may come back as 350 for a turn of 10 to the left. Measured from 0 that becomes
    // -10, which keeps the greater and less comparisons meaningful.
    return deltaAngle(0.0f, t.eulerAngles().y);
}

/// A started run whose rig steers with sensitivity 10.
struct Running {
    GameWorld g;
    explicit Running(std::string_view remote = "{}") : g(remote) {
        g.load();
        g.start();
        // The first model's switch rolls the rig and then levels it; let that settle.
        g.world.runFor(0.7);
    }
    GunParentScript& rig() { return g.rig(); }
    /// Press at `from`, move in even steps over `frames` frames to `to`, release a frame later.
    void drag(float from, float to, int frames = 10) {
        // The press gets a frame of its own, so the first move already has a point to be measured
        // from.
        g.input->press(When::nextFrame(), GameWorld::screen({from, kRow}));
        g.world.runFrame();
        for (int i = 1; i <= frames; ++i) {
            const float x = from + (to - from) * static_cast<float>(i) / static_cast<float>(frames);
            g.input->move(When::nextFrame(), GameWorld::screen({x, kRow}));
            g.world.runFrame();
        }
        // The release repeats the last position and so adds no movement.
        g.input->release(When::nextFrame(), GameWorld::screen({to, kRow}));
        g.world.runFrame();
    }
};

TEST(RigSteering, FullWidthDragMovesBySensitivityWithinTheClamp) {
    // Sensitivity 10 turns one full screen width into 10 units, which a clamp of 20 lets through
    // and a clamp of 4 cuts to 4.
    const struct { float xClamp, expected; } cases[] = {{20.0f, 10.0f}, {4.0f, 4.0f}};
    for (const auto& c : cases) {
        Running r;
        r.rig().xClamp = c.xClamp;
        r.drag(0.0f, 1.0f);
        EXPECT_NEAR(r.rig().transform().position().x, c.expected, 1e-4f) << "clamp " << c.xClamp;
        EXPECT_NEAR(r.rig().transformX, c.expected, 1e-4f);
    }
}

TEST(RigSteering, DraggingBackLeavesTheClampAtOnce) {
    Running r;
    r.drag(0.0f, 1.0f);  // to the clamp at 4, and 6 units of drag beyond it
    // A tenth of the width is 1 unit, so the rig goes from 4 to 3. If the drag beyond the clamp
    // were stored, the sum would be 10 - 1 = 9 and the rig would still stand at 4.
    r.drag(1.0f, 0.9f);
    EXPECT_NEAR(r.rig().transform().position().x, 3.0f, 1e-4f);
}

TEST(RigSteering, SteeringIsRelativeAndPersistsBetweenDrags) {
    Running r;
    r.drag(0.5f, 0.6f);
    // The second drag starts left of where the first ended, yet adds its own 1 unit to the first.
    // A rig that followed the finger's absolute place would jump left on the press.
    r.drag(0.2f, 0.3f);
    EXPECT_NEAR(r.rig().transform().position().x, 2.0f, 1e-4f);
}

TEST(RigSteering, YawFollowsTheDragEasesBackWhileHeldAndStraightensOnRelease) {
    Running r;
    Transform& rig = r.rig().transform();
    r.g.input->press(When::nextFrame(), GameWorld::screen({0.5f, kRow}));
    r.g.world.runFrame();
    // Five moves of 0.02 end at 0.6, the point where the release comes later, so letting go does
    // not steer.
    for (int i = 1; i <= 5; ++i) {
        r.g.input->move(When::nextFrame(), GameWorld::screen({0.5f + 0.02f * static_cast<float>(i), kRow}));
        r.g.world.runFrame();
    }
    const float turned = yaw(rig);
    EXPECT_GT(turned, 5.0f) << "a drag to the right turns the rig to the right";

    const float x = rig.position().x;
    r.g.world.runFrames(10);  // held still
    EXPECT_FLOAT_EQ(rig.position().x, x);
    // Easing back must neither move the rig sideways nor swing it past straight ahead, hence the
    // check against 0 below.
    EXPECT_LT(yaw(rig), turned * 0.5f);
    EXPECT_GE(yaw(rig), 0.0f);

    r.g.input->release(When::nextFrame(), GameWorld::screen({0.6f, kRow}));
    r.g.world.runFrame();
    EXPECT_FALSE(r.rig().pressed);
    r.g.world.runFor(0.2);
    EXPECT_NEAR(yaw(rig), 0.0f, 1e-3f);
}

TEST(RigRun, ForwardSpeedComesFromTheRemoteSettingsAndCoversItsUnitsPerSecond) {
    const struct {
        const char* remote;
        float speed;
    } cases[] = {{"{}", 8.0f}, {R"({"ForwardSpeed": 4.5})", 4.5f}};
    for (const auto& c : cases) {
        Running r(c.remote);
        const float z = r.rig().transform().position().z;
        // One second makes the distance covered equal to the speed, so the same number serves for
        // both checks.
        r.g.world.runFor(1.0);
        EXPECT_NEAR(r.rig().transform().position().z - z, c.speed, 1e-3f) << c.remote;
        EXPECT_FLOAT_EQ(r.rig().forwardSpeed, c.speed);
    }
}

TEST(RigRun, StandsStillUntilTheStartButTheDevelopmentKeysWork) {
    // The capture is made before the world, so it is already listening while the level loads.
    log::Capture logs;
    GameWorld g;
    g.load();
    g.level().canStart = false;  // the whole start screen is its tap button
    // A full-width drag would move a running rig to its clamp, so a position of exactly zero shows
    // that neither steering nor running took place.
    g.input->drag(When::nextFrame(), GameWorld::screen({0.0f, kRow}), GameWorld::screen({1.0f, kRow}), 0.3);
    g.world.runFor(0.5);
    EXPECT_EQ(g.rig().transform().position(), Vec3(0.0f));

    g.key(Key::L);
    EXPECT_EQ(g.rig().currentPower, 15);
    g.world.runFrame();
    EXPECT_EQ(logs.count("1Coroutine"), 1);
    g.key(Key::K);
    EXPECT_EQ(g.rig().currentPower, 5);
}

TEST(FollowCamera, KeepsItsOffsetWithinItsOwnClamp) {
    Running r;
    SceneObject& camera = r.g.object("Main Camera");
    // The offset runs from camera to rig, so the expected camera position is the rig's minus the
    // offset.
    const Vec3 offset = r.rig().transform().position() - camera.transform().position();

    r.g.world.runFor(0.5);
    EXPECT_NEAR(glm::length(r.rig().transform().position() - camera.transform().position() - offset), 0.0f,
                1e-4f);

    r.drag(0.0f, 1.0f);  // the rig at its clamp of 4
    // The camera's sideways limit is the rig's divided by 1.3, here about 3.08, so it stops short
    // of the rig at 4. Its distance along the track is unaffected.
    EXPECT_NEAR(camera.transform().position().x, 4.0f / 1.3f, 1e-4f);
    EXPECT_NEAR(camera.transform().position().z, r.rig().transform().position().z - offset.z, 1e-4f);
}

}  // namespace
}  // namespace ys
