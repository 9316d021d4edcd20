/*
 * Runs a started level with the rig brought to a chosen power and checks when shots leave, what
 * they launch and which haptic taps go with them. Firing's constructor settles the rig on its
 * model, runFrames advances the world and notes changes in the bullet pool's queue, and shotsSoFar
 * hands back that tally and clears it. Tests write rig fields such as shootCounter directly, so
 * that a shot falls due at a known moment. The pool is reached through the shared
 * ObjectPooler::instance, and its queue fronts have to be read before the shot that moves them.
 */
#include <gtest/gtest.h>

#include <string>

#include "combat/ObjectPooler.h"
#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Body.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

/// A started run of the Run fixture whose rig shows a firearm (Pistol: model 2, 0.25 s between
/// shots, pools PistolBullet and PistolSpark of three and two), its switch over.
struct Firing {
    GameWorld g;
    // The power is set before the sequence starts, since the model is chosen from it: 25 with
    // models ten apart gives index 2, while 5 leaves the rig on a close-range model. The 0.7 s
    // outlasts the switch, during which canShoot is false.
    explicit Firing(int power = 25) {
        g.load();
        g.start();
        rig().shootForce = 4.0f;
        rig().currentPower = power;
        rig().startSequence(rig().LevelUp(1));
        g.world.runFor(0.7);
        shotsSoFar();
    }
    GunParentScript& rig() { return g.rig(); }
    /// Shots since the last call, seen as the bullet pool moving on.
    int shotsSoFar() {
        const int n = shots_;
        shots_ = 0;
        return n;
    }
    // A frame of 0 stands for the world's default step. The pool's name is read anew before each
    // frame, so a model switched in an earlier frame is followed to its own pool.
    void runFrames(int frames, Ticks frame = 0) {
        for (int i = 0; i < frames; ++i) {
            const std::string pool = rig().currentBullet;
            // This is a copy, so it keeps the old order for the comparison after the frame. A
            // queue that ends a frame in the same order counts as no shot, so the pool needs at
            // least two objects.
            const auto next = ObjectPooler::instance->queue(pool);
            if (frame > 0) {
                g.world.runFrame(frame);
            } else {
                g.world.runFrame();
            }
            if (ObjectPooler::instance->queue(pool) != next) ++shots_;
        }
    }
    // Counts from the start of the world, so a test that wants only its own taps subtracts an
    // earlier count.
    int taps(const char* kind) {
        int n = 0;
        for (const auto& e : g.world.outbox().byService("haptics")) n += e.name == kind ? 1 : 0;
        return n;
    }

  private:
    int shots_ = 0;
};

TEST(Firing, ShotsFollowTheModelsIntervalAndComeThreeTimesAsOftenOnTheFinishRun) {
    const struct {
        float interval;
        bool onFinish;
        int low, high;
    } cases[] = {{0.2f, false, 5, 5}, {0.2f, true, 12, 12}, {0.5f, false, 2, 2}};
    // With the counter at 0 the first shot is due at once. An interval of 0.2 s is 12 frames, so
    // shots fall on frames 1, 13, 25, 37 and 49. Twelve shots on the finish run are one every 5
    // frames.
    for (const auto& c : cases) {
        Firing f;
        ASSERT_TRUE(f.rig().canShoot);
        f.rig().currentShootInterval = c.interval;
        f.rig().shootCounter = 0.0f;
        f.rig().onFinish = c.onFinish;
        f.runFrames(60);
        const int shots = f.shotsSoFar();
        EXPECT_GE(shots, c.low) << c.interval << (c.onFinish ? " on the finish run" : "");
        EXPECT_LE(shots, c.high) << c.interval << (c.onFinish ? " on the finish run" : "");
    }
}

// One second holds twenty intervals of 0.05 s, yet the missed ones are not made up afterwards: the
// counter restarts at 0.05 instead of carrying a debt into later frames.
TEST(Firing, ALongFrameFiresOnlyOnce) {
    Firing f;
    f.rig().currentShootInterval = 0.05f;
    f.runFrames(1, ticksFromSeconds(1.0));
    EXPECT_EQ(f.shotsSoFar(), 1);
    EXPECT_FLOAT_EQ(f.rig().shootCounter, 0.05f) << "restarted from the full interval, not the overshoot";
}

TEST(Firing, EachShotLaunchesAPooledBulletAlongTheRigAndPlaysASpark) {
    Firing f;
    ObjectPooler& pooler = *ObjectPooler::instance;
    // The fronts are the objects the next shot will take, so they are fetched before the frame
    // runs.
    SceneObject* bullet = pooler.queue("PistolBullet").front();
    SceneObject* spark = pooler.queue("PistolSpark").front();
    const Vec3 muzzle = f.rig().currentShootPoint->position();
    f.rig().shootCounter = 0.0f;
    f.runFrames(1);
    ASSERT_EQ(f.shotsSoFar(), 1);

    EXPECT_TRUE(bullet->activeSelf());
    // Without a parent the bullet keeps its own course when the rig steers.
    EXPECT_EQ(bullet->parent(), nullptr);
    EXPECT_TRUE(spark->getComponent<ParticleSystem>()->isPlaying());
    // The muzzle was measured before the frame and the rig runs on during it, so the spark is only
    // expected within 0.2.
    EXPECT_NEAR(glm::length(spark->transform().position() - muzzle), 0.0f, 0.2f);
    // An impulse of 4 on a body of mass 0.1, straight down the track.
    const Vec3 v = bullet->getComponent<Body>()->velocity();
    EXPECT_NEAR(v.z, 40.0f, 1e-3f);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
}

TEST(Firing, ABulletTakenBackMidFlightStartsAfresh) {
    Firing f;
    SceneObject* first = ObjectPooler::instance->queue("PistolBullet").front();
    // The pool holds three bullets, so the fourth shot takes the first one back. Were its old
    // velocity kept, a second impulse would add another 40 and give 80.
    for (int shot = 0; shot < 4; ++shot) {
        f.rig().shootCounter = 0.0f;
        f.runFrames(1);
    }
    EXPECT_EQ(f.shotsSoFar(), 4);
    EXPECT_NEAR(first->getComponent<Body>()->velocity().z, 40.0f, 1e-3f) << "the old flight's speed is gone";
    EXPECT_LT(first->transform().position().z, f.rig().transform().position().z + 2.0f);
}

TEST(Firing, HapticTicksAreSpacedAndStrongerFromModelTen) {
    const struct {
        int gun;
        const char* kind;
        const char* other;
    } cases[] = {{2, "light", "medium"}, {10, "medium", "light"}};
    for (const auto& c : cases) {
        Firing f;
        // Only the index changes, without a model switch, so the Pistol's pools and muzzle stay in
        // use while the tap strength follows the new number.
        f.rig().currentGun = c.gun;
        f.rig().currentShootInterval = 0.1f;
        const int before = f.taps(c.kind);
        const int otherBefore = f.taps(c.other);
        f.runFrames(120);
        const int shots = f.shotsSoFar();
        const int ticks = f.taps(c.kind) - before;
        EXPECT_GE(shots, 16);
        // One tap goes with about every third shot: 120 frames at 0.1 s allow some 20 shots, and
        // 20 / 3 is 6 in whole numbers, so 5 to 7 taps pass.
        EXPECT_GE(ticks, shots / 3 - 1) << "model " << c.gun;
        EXPECT_LE(ticks, shots / 3 + 1) << "model " << c.gun;
        EXPECT_EQ(f.taps(c.other), otherBefore);
    }
}

TEST(Firing, ACloseRangeModelFiresNothingAndOnlyLooksAhead) {
    log::Capture logs;
    Firing f(5);
    ASSERT_FALSE(f.rig().canShoot);
    SceneObject& target = f.g.world.createObject("Target");
    target.setLayer(10);
    target.addComponent<BoxCollider>();
    f.rig().inGameEnemyLayerMask = LayerMask::of(10);
    // The rig runs towards the target meanwhile. At 8 units a second it covers 4 in 30 frames, so
    // the gap stays near 6, well outside the reach.
    target.transform().setPosition(f.rig().transform().position() + Vec3(0.0f, 0.0f, 10.0f));
    f.runFrames(30);
    EXPECT_EQ(logs.count("Animer"), 0) << "beyond the reach of 2.5";

    // Stopping the rig holds the target at 2 units, inside the reach of 2.5, for both frames.
    f.rig().forwardSpeed = 0.0f;
    target.transform().setPosition(f.rig().transform().position() + Vec3(0.0f, 0.0f, 2.0f));
    f.runFrames(2);
    EXPECT_GE(logs.count("Animer"), 1);
    for (SceneObject* bullet : ObjectPooler::instance->queue("PistolBullet"))
        EXPECT_FALSE(bullet->activeSelf());
    for (SceneObject* spark : ObjectPooler::instance->queue("PistolSpark")) EXPECT_FALSE(spark->activeSelf());
}

TEST(Firing, NoShotLeavesDuringAModelSwitch) {
    Firing f;
    f.rig().currentPower = 35;  // to the Rifle
    f.rig().startSequence(f.rig().LevelUp(1));
    SceneObject* pistol = ObjectPooler::instance->queue("PistolBullet").front();
    SceneObject* rifle = ObjectPooler::instance->queue("RifleBullet").front();
    // The Pistol's interval of 0.25 s is 15 frames, fewer than the 20 run here, so a rig that kept
    // firing would move a queue. Both pools are checked because currentBullet changes during the
    // switch.
    f.runFrames(2 + 18);
    EXPECT_EQ(ObjectPooler::instance->queue("PistolBullet").front(), pistol);
    EXPECT_EQ(ObjectPooler::instance->queue("RifleBullet").front(), rifle);
    EXPECT_EQ(f.rig().currentBullet, "RifleBullet");
}

}  // namespace
}  // namespace ys
