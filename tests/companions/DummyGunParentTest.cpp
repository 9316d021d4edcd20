#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "combat/ObjectPooler.h"
#include "companions/DummyGunParent.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "support/GameWorld.h"
#include "track/SingleDoor.h"

namespace ys {
namespace {

using test::GameWorld;

/// The companions fixture: the Run rig (Stone, Club, Pistol, Rifle, ten years apart) with two
/// companions, MateLeft and MateRight, carrying the same four models. Their Pistol fires
/// MatePistolBullet every 0.25 s, their Rifle MateRifleBullet every 0.4 s. Weapon doors stand
/// at z 20 (WeaponDoor) and 40 (WeaponDoorAgain), a plain door at z 60 (PlainDoor). The run is
/// started, the rig held still and settled on its first model.
struct Mates {
    GameWorld g;
    explicit Mates(int power = 0) {
        g.load("Companions");
        g.start();
        rig().forwardSpeed = 0.0f;
        if (power > 0) rise(power);
        g.world.runFor(0.7);
    }
    GunParentScript& rig() { return g.rig(); }
    DummyGunParent& mate(std::size_t i) {
        if (rig().otherGuns.size() <= i) throw test::MissingInScene("companion " + std::to_string(i));
        return *rig().otherGuns[i];
    }
    Transform& model(const char* mateName, const char* gun) {
        return g.object(std::string("Player/") + mateName + "/" + gun).transform();
    }
    SingleDoor& door(const char* name) { return *g.object(name).getComponent<SingleDoor>(); }
    void rise(int power) {
        rig().currentPower = power;
        rig().startSequence(rig().LevelUp(1));
    }
    void fall(int power) {
        rig().currentPower = power;
        rig().startSequence(rig().LevelDown(1));
    }
    /// Puts the rig through a door from just in front of it, and back where it was.
    void runInto(const char* name) {
        const Vec3 home = rig().transform().position();
        const Vec3 at = g.object(name).transform().position();
        for (const Vec3& step : {Vec3(at.x, 0.0f, at.z - 1.0f), Vec3(at.x, 0.0f, at.z)}) {
            rig().transform().setPosition(step);
            g.world.runFrame();
        }
        rig().transform().setPosition(home);
    }
    /// Brings both companions out and lets every switch settle.
    void bringOut() {
        g.key(Key::D);
        g.world.runFor(1.0);
    }
    /// Objects lent by `pool` during the last frames, seen as its ring moving on.
    int lent(const std::string& pool) {
        const std::vector<SceneObject*> queue = ObjectPooler::instance->queue(pool);
        SceneObject*& front = fronts_[pool];
        int moved = 0;
        // Lending moves the front to the back, so the old front now stands `moved` from the end.
        if (front != nullptr) {
            const auto size = static_cast<int>(queue.size());
            moved = (size - static_cast<int>(std::find(queue.begin(), queue.end(), front) - queue.begin())) %
                    size;
        }
        front = queue.front();
        return moved;
    }
    /// Frames run one at a time, counting what `pool` lends; a frame may lend one object per
    /// companion.
    int framesLending(const std::string& pool, int frames) {
        lent(pool);
        int total = 0;
        for (int i = 0; i < frames; ++i) {
            g.world.runFrame();
            total += lent(pool);
        }
        return total;
    }
    /// Runs frames until `done` holds; the number of frames it took (a failure after `limit`).
    template <class F>
    int framesUntil(F done, int limit = 120) {
        for (int i = 1; i <= limit; ++i) {
            g.world.runFrame();
            if (done()) return i;
        }
        ADD_FAILURE() << "still waiting after " << limit << " frames";
        return limit;
    }

  private:
    std::map<std::string, SceneObject*> fronts_;
};

TEST(Companions, TheRigCollectsItsCompanionsHiddenAndEitherWayBringsThemOut) {
    const struct {
        const char* how;
        bool byKey;
    } cases[] = {{"development key D", true}, {"weapon door", false}};
    for (const auto& c : cases) {
        log::Capture logs;
        Mates m;
        ASSERT_EQ(m.rig().otherGuns.size(), 2u);
        EXPECT_EQ(m.rig().otherGuns[0]->object().name(), "MateLeft") << "hierarchy order";
        EXPECT_EQ(m.rig().otherGuns[1]->object().name(), "MateRight");
        for (DummyGunParent* mate : m.rig().otherGuns) {
            EXPECT_FALSE(mate->object().activeSelf());
            EXPECT_EQ(mate->transform().localScale(), Vec3(0.0f));
        }

        if (c.byKey) {
            m.g.key(Key::D);
        } else {
            m.runInto("WeaponDoor");
        }
        m.g.world.runFrames(6);  // 0.1 s into the 0.2 s growth
        for (DummyGunParent* mate : m.rig().otherGuns) {
            EXPECT_TRUE(mate->object().activeSelf()) << c.how;
            EXPECT_GT(mate->transform().localScale().x, 0.1f) << c.how << ": growing";
            EXPECT_LT(mate->transform().localScale().x, 0.75f) << c.how << ": still growing";
        }
        m.g.world.runFor(1.0);
        for (DummyGunParent* mate : m.rig().otherGuns) {
            EXPECT_NEAR(mate->transform().localScale().x, 0.8f, 1e-4f) << c.how;
            EXPECT_EQ(mate->currentGun, 0) << c.how;
        }
        EXPECT_NEAR(m.model("MateLeft", "Stone").localScale().x, 1.0f, 1e-4f)
            << c.how << ": the rig's model shows";
        EXPECT_NEAR(m.model("MateLeft", "Pistol").localScale().x, 0.0f, 1e-4f) << c.how;
        EXPECT_GE(logs.count("CurrentGunActivated"), 2) << c.how;
        EXPECT_EQ(logs.count("0Coroutine"), 1) << c.how << ": the rig re-evaluates once";
    }
}

TEST(Companions, CompanionsFollowTheRigsSwitchesAndSizeTheirBoxToTheModel) {
    Mates m;
    m.bringOut();
    m.rise(35);  // the Rifle
    Transform& rifle = m.model("MateLeft", "Rifle");
    m.framesUntil([&] { return rifle.localScale().x > 0.0f; });
    m.g.world.runFrames(8);
    EXPECT_LT(rifle.localScale().x, 1.5f - 0.01f) << "still growing 0.15 s in";
    m.g.world.runFrames(11);
    EXPECT_NEAR(rifle.localScale().x, 1.5f, 1e-4f) << "grown after 0.3 s";
    m.g.world.runFor(1.0);
    for (DummyGunParent* mate : m.rig().otherGuns) {
        EXPECT_EQ(mate->currentGun, 3);
        EXPECT_EQ(mate->currentBullet, "MateRifleBullet");
        EXPECT_FLOAT_EQ(mate->currentShootInterval, 0.4f);
        EXPECT_TRUE(mate->canShoot);
        // The rifle is 2 long at a scale of 1.5, inside a companion at 0.8.
        EXPECT_NEAR(mate->object().getComponent<BoxCollider>()->size().z, 2.4f, 0.05f);
    }
    EXPECT_NEAR(m.model("MateRight", "Rifle").localScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(m.model("MateRight", "Stone").localScale().x, 0.0f, 1e-4f);
}

TEST(Companions, AMeleeModelNeverFiresAndStopsFiringOnlyAtTheEndOfTheSwitch) {
    {
        Mates m(25);  // the Pistol
        m.bringOut();
        DummyGunParent& mate = m.mate(0);
        ASSERT_TRUE(mate.canShoot);

        m.fall(5);  // down to the Stone
        const int grown = m.framesUntil([&] { return m.model("MateLeft", "Stone").localScale().x > 0.0f; });
        EXPECT_TRUE(mate.canShoot) << "the firing flag waits for the end of the switch";
        m.g.world.runFor(0.35 - grown / 60.0 + 0.05);
        EXPECT_FALSE(mate.canShoot);
        const int pistolBefore = m.framesLending("MatePistolBullet", 0);
        EXPECT_EQ(m.framesLending("MatePistolBullet", 90), pistolBefore);
        EXPECT_EQ(m.framesLending("MateRifleBullet", 1), 0);
    }

    // A companion brought out on a close-range model has nothing to fire from the start.
    Mates stone;
    stone.bringOut();
    EXPECT_FALSE(stone.mate(1).canShoot);
    EXPECT_EQ(stone.framesLending("MatePistolBullet", 90), 0);
    EXPECT_EQ(stone.framesLending("MateRifleBullet", 1), 0);
    for (SceneObject* bullet : ObjectPooler::instance->queue("MatePistolBullet"))
        EXPECT_FALSE(bullet->activeSelf());
}

TEST(Companions, TheFirstShotOfANewModelComesPointThreeSecondsAfterTheRightMoment) {
    const struct {
        const char* what;
        int from, to;
        const char* pool;
        /// Frames from the new model starting to grow to its first shot.
        int due;
    } cases[] = {
        {"already firing: 0.3 s after the growth starts", 25, 35, "MateRifleBullet", 18},
        {"from a close-range model: 0.3 s after the switch ends", 5, 25, "MatePistolBullet", 36},
    };
    for (const auto& c : cases) {
        Mates m(c.from);
        m.bringOut();
        m.rise(c.to);
        const std::string bullet = c.pool;
        m.framesUntil([&] { return m.mate(0).currentBullet == bullet; });
        EXPECT_EQ(m.framesLending(c.pool, c.due - 2), 0) << c.what << ": not before";
        EXPECT_EQ(m.framesLending(c.pool, 4), 2) << c.what << ": one from each companion by then";
    }
}

TEST(Companions, OnTheFinishRunASwitchDoesNotWaitKeepsTheIntervalAndFiresTwiceAsOften) {
    Mates m(25);
    m.bringOut();
    m.rig().finishCounter = 1000.0f;
    m.rig().onFinish = true;
    DummyGunParent& mate = m.mate(0);
    const float counter = mate.shootCounter;

    m.rise(35);
    // The re-evaluation, the companion's two one-frame waits, the first frame of the growth.
    m.g.world.runFrames(4);
    EXPECT_EQ(mate.currentBullet, "MateRifleBullet");
    EXPECT_FALSE(mate.rotate) << "no 0.3 s wait";
    EXPECT_GT(m.model("MateLeft", "Rifle").localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(mate.currentShootInterval, 0.25f) << "the Pistol's interval stays";
    EXPECT_LE(mate.shootCounter, counter) << "the counter is not reset on the finish run";

    m.framesLending("MateRifleBullet", 0);
    const int shots = m.framesLending("MateRifleBullet", 60);
    EXPECT_GE(shots, 2 * 7) << "every 0.125 s from each companion";
    EXPECT_LE(shots, 2 * 9);
    EXPECT_FLOAT_EQ(
        ObjectPooler::instance->queue("MateRifleBullet").back()->getComponent<SphereCollider>()->radius(),
        1.0f)
        << "finish-run bullets are widened";
}

TEST(Companions, BulletsOffTheFinishRunKeepTheirRadius) {
    Mates m(25);
    m.bringOut();
    EXPECT_GE(m.framesLending("MatePistolBullet", 30), 2);
    EXPECT_FLOAT_EQ(
        ObjectPooler::instance->queue("MatePistolBullet").back()->getComponent<SphereCollider>()->radius(),
        0.1f);
}

TEST(Companions, ASwellGrowsTheModelAFifthOverPointTwoSecondsAndBackOverPointOne) {
    Mates m(25);
    m.bringOut();
    Transform& pistol = m.model("MateLeft", "Pistol");
    ASSERT_NEAR(pistol.localScale().x, 0.8f, 1e-4f);

    m.rise(27);  // same model: a swell on the rig and on its companions
    m.framesUntil([&] { return pistol.localScale().x > 0.8f + 1e-4f; });
    // One frame of the 0.2 s growth has passed.
    m.g.world.runFrames(5);
    EXPECT_GT(pistol.localScale().x, 0.82f) << "0.1 s in";
    EXPECT_LT(pistol.localScale().x, 0.95f) << "0.1 s in";
    m.g.world.runFrames(6);
    EXPECT_NEAR(pistol.localScale().x, 0.96f, 0.01f) << "at its height after 0.2 s";
    m.g.world.runFrames(4);
    EXPECT_LT(pistol.localScale().x, 0.955f) << "0.05 s on the way back";
    EXPECT_GT(pistol.localScale().x, 0.805f) << "0.05 s on the way back";
    m.g.world.runFrames(6);
    EXPECT_NEAR(pistol.localScale().x, 0.8f, 1e-4f) << "back after 0.1 s";
    EXPECT_EQ(m.mate(1).currentGun, 2);
}

TEST(Companions, ASecondWeaponDoorReRunsTheSwitchAndKeepsThemOut) {
    log::Capture logs;
    Mates m(25);
    m.runInto("WeaponDoor");
    m.g.world.runFor(1.0);
    for (DummyGunParent* mate : m.rig().otherGuns) mate->transform().setLocalScale(Vec3(0.4f));
    const int activations = logs.count("CurrentGunActivated");

    m.runInto("WeaponDoorAgain");
    m.g.world.runFrames(5);  // 0.1 s into the 0.2 s tween back to 0.8
    for (DummyGunParent* mate : m.rig().otherGuns) {
        EXPECT_TRUE(mate->object().activeSelf());
        EXPECT_GT(mate->transform().localScale().x, 0.45f);
        EXPECT_LT(mate->transform().localScale().x, 0.78f);
    }
    EXPECT_LT(m.model("MateRight", "Pistol").localScale().x, 0.75f) << "the switch grows the model in again";
    m.g.world.runFor(1.0);
    for (DummyGunParent* mate : m.rig().otherGuns) {
        EXPECT_TRUE(mate->object().activeSelf());
        EXPECT_NEAR(mate->transform().localScale().x, 0.8f, 1e-4f);
        EXPECT_TRUE(mate->canShoot);
    }
    EXPECT_NEAR(m.model("MateRight", "Pistol").localScale().x, 0.8f, 1e-4f);
    // Both switches from the door, then both followings of the rig's re-evaluation.
    EXPECT_EQ(logs.count("CurrentGunActivated") - activations, 4);
}

TEST(Companions, WithoutAWeaponCountTheNextHiddenCompanionComesOut) {
    Mates m;
    for (const char* name : {"WeaponDoor", "WeaponDoorAgain"}) m.door(name).multiAmountGun = 0;
    m.runInto("WeaponDoor");
    m.g.world.runFor(1.0);
    EXPECT_TRUE(m.mate(0).object().activeSelf());
    EXPECT_FALSE(m.mate(1).object().activeSelf()) << "one at a time";
    EXPECT_NEAR(m.mate(0).transform().localScale().x, 0.8f, 1e-4f);

    m.runInto("WeaponDoorAgain");
    m.g.world.runFrames(6);
    EXPECT_TRUE(m.mate(1).object().activeSelf()) << "the second, the first being out";
    EXPECT_GT(m.mate(1).transform().localScale().x, 0.1f);
    EXPECT_LT(m.mate(1).transform().localScale().x, 0.75f);
    m.g.world.runFor(1.0);
    EXPECT_NEAR(m.mate(1).transform().localScale().x, 0.8f, 1e-4f);
    EXPECT_NEAR(m.model("MateRight", "Stone").localScale().x, 1.0f, 1e-4f);
}

TEST(Companions, ACompanionShortOfModelsSaysSoOnceAndSkipsTheSwitch) {
    log::Capture logs;
    Mates m(25);
    m.bringOut();
    DummyGunParent& mate = m.mate(0);
    mate.GunsInside.resize(2);
    mate.GunsScale.resize(2);
    mate.GunsRotation.resize(2);
    m.rise(35);
    m.g.world.runFor(1.0);
    m.rise(37);
    m.g.world.runFor(1.0);
    EXPECT_EQ(logs.countContaining("it has 2 gun models, fewer than the rig's; model 3 is not shown"), 1);
    EXPECT_EQ(m.mate(1).currentBullet, "MateRifleBullet") << "the other companion still follows";
}

}  // namespace
}  // namespace ys
