/*
 * Checks what the rig's contacts with the finish line, with enemies and with the hard end of the
 * track do to its state and to the level's outcome. FinishRun supplies the level and the moves:
 * crossLine starts the finish, touch brings the rig to an enemy, and put places it at a point.
 * Outcomes are read as counts of wins, fails and taps, beside fields of the rig. Whether the rig
 * can shoot, whether the line has been crossed and what the kill counter holds decide how an enemy
 * contact ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/render/WorldBend.h"
#include "support/FinishRun.h"

namespace ys {
namespace {

using test::FinishRun;

bool near(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
    return glm::length(a - b) <= tolerance;
}
// A quaternion and its negative are the same rotation, hence the absolute value. The dot product
// is the cosine of half the angle between them, so the threshold accepts about 1.6 degrees.
bool sameRotation(const Quat& a, const Quat& b) {
    return std::abs(glm::dot(a, b)) > 0.9999f;
}

TEST(FinishLine, TheRigRunsOnCentredAtTwiceItsSpeedUnderAWiderView) {
    FinishRun r;
    // Different values for kills and power show that each is copied into its own final field.
    r.rig().manKilled = 7;
    r.rig().currentPower = 5;
    const float speed = r.rig().forwardSpeed;
    ASSERT_GT(speed, 0.0f);
    ASSERT_FLOAT_EQ(r.fieldOfView(), 60.0f);

    r.crossLine(2.0f);
    EXPECT_TRUE(r.rig().onFinish);
    EXPECT_TRUE(r.rig().stopBend);
    EXPECT_FLOAT_EQ(r.rig().forwardSpeed, 2.0f * speed);
    EXPECT_EQ(r.rig().finalManKilled, 7);
    EXPECT_EQ(r.rig().finalGunNumber, 5);
    EXPECT_FLOAT_EQ(r.g.object("Bend").getComponent<WorldBend>()->horizontalBendSize, 0.0f);
    EXPECT_FALSE(r.g.object("FinishLine").getComponent<BoxCollider>()->enabled()) << "the line reacts once";
    EXPECT_EQ(r.rig().finalEnemies,
              (std::vector<SceneObject*>{&r.g.object("FinishLine/Front"), &r.g.object("FinishLine/Middle"),
                                         &r.g.object("FinishLine/Back")}));
    // This is a depth along the track, that of the farthest final enemy, despite the X in the
    // name.
    EXPECT_FLOAT_EQ(r.rig().highestX, 110.0f);

    // Half-way through the centring (0.2 s) and the widening (0.3 s): both still on their way.
    r.g.world.runFor(0.1);
    // The bounds only require the move to be under way, so they don't depend on the easing curve.
    const float x = r.rig().transform().position().x;
    EXPECT_GT(x, 0.05f);
    EXPECT_LT(x, 1.95f);
    EXPECT_GT(r.fieldOfView(), 61.0f);
    EXPECT_LT(r.fieldOfView(), 79.0f);

    // Now 0.4 s after the line, past the end of both tweens.
    r.g.world.runFor(0.3);
    EXPECT_NEAR(r.rig().transform().position().x, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(r.fieldOfView(), 80.0f);
    EXPECT_TRUE(sameRotation(r.rig().transform().rotation(), Quat(1.0f, 0.0f, 0.0f, 0.0f)));

    const float from = r.z();
    r.g.world.runFor(1.0);
    EXPECT_NEAR(r.z() - from, 2.0f * speed, 0.05f * speed) << "twice the speed, straight on";

    // Changes the live counter after the copy was taken, to show that the two are separate.
    r.rig().manKilled = 2;
    EXPECT_EQ(r.rig().finalManKilled, 7) << "frozen at the line";
}

/// The close-range model cuts what it can cut, on the way to the line as after it.
TEST(EnemyContact, ACloseRangeModelCutsACuttableEnemyAndBurstsCoinsAheadOfItself) {
    FinishRun r;
    ASSERT_FALSE(r.rig().canShoot);
    // Must be fetched before the touch: a burst uses this object, and nextCoins then moves on to
    // another.
    SceneObject* coins = r.nextCoins();
    const auto taps = r.taps();
    r.touch("Cuttable");
    const Vec3 rig = r.rig().transform().position();
    // The burst is placed in the contact frame, before the rig's run of that frame.
    EXPECT_TRUE(coins->activeSelf());
    EXPECT_NEAR(coins->transform().position().x, rig.x, 1e-3f);
    // The rig meets the enemy at z 9.6 and the burst appears 1 ahead; the rig's present z would
    // already include that frame's run.
    EXPECT_NEAR(coins->transform().position().z, 9.6f + 1.0f, 1e-3f);
    EXPECT_TRUE(sameRotation(coins->transform().rotation(), quatFromEuler(Vec3(90.0f, 0.0f, 0.0f))));
    EXPECT_EQ(r.taps(), taps + 2) << "one medium tap for the cut, one for the contact";
    EXPECT_EQ(r.wins() + r.fails(), 0u) << "before the line an enemy decides nothing";
    EXPECT_TRUE(r.g.level().started);
}

TEST(EnemyContact, AFirearmTouchingEnemiesOnlyPlaysTheHaptic) {
    FinishRun r;
    r.rig().currentPower = 25;
    r.rig().startSequence(r.rig().LevelUp(1));
    r.g.world.runFor(0.7);
    // The rest means nothing unless the model change has really produced a firearm.
    ASSERT_TRUE(r.rig().canShoot);

    SceneObject* coins = r.nextCoins();
    const auto taps = r.taps();
    r.touch("Cuttable");
    // One tap for the contact, against two when a close-range model cuts the same enemy.
    EXPECT_EQ(r.taps(), taps + 1);
    EXPECT_EQ(r.nextCoins(), coins) << "no cut, no coin burst";

    r.crossLine();
    r.g.world.runFor(0.3);
    // A known counter lets a wrongly counted kill show up as a change.
    r.rig().manKilled = 3;
    const auto before = r.taps();
    r.touch("FinishLine/Front");
    EXPECT_GE(r.taps(), before + 1);
    EXPECT_EQ(r.rig().manKilled, 3);
    EXPECT_EQ(r.nextCoins(), coins);
    EXPECT_EQ(r.wins() + r.fails(), 0u);
    EXPECT_TRUE(r.g.level().started);
}

TEST(FinishFight, WithEndGameFailTheFirstCloseRangeTouchOfAFinalEnemyFails) {
    FinishRun r("FinishZone", R"({"EndGameFail": true})");
    r.crossLine();
    r.g.world.runFor(0.3);
    // Without EndGameFail a counter of 3 would buy a kill here, so the fail is due to the setting
    // alone.
    r.rig().manKilled = 3;
    r.touch("FinishLine/Front");
    EXPECT_EQ(r.fails(), 1u);
    EXPECT_EQ(r.wins(), 0u);
    EXPECT_FALSE(r.g.level().started);
    EXPECT_EQ(r.rig().manKilled, 3) << "the fight is over before any kill";

    r.g.world.runFor(0.1);
    // Sampled 0.1 s into the shrink, with wide bounds; the next 0.2 s take it safely past its end.
    const float s = r.rig().transform().localScale().x;
    EXPECT_GT(s, 0.05f) << "shrinking over 0.2 s";
    EXPECT_LT(s, 0.95f);
    r.g.world.runFor(0.2);
    EXPECT_FLOAT_EQ(r.rig().transform().localScale().x, 0.0f);

    r.touch("FinishLine/Middle");
    EXPECT_EQ(r.fails(), 1u) << "a level ends once";
}

TEST(FinishFight, AKillCounterOfThreeBuysOneKillThenTheNextFinalEnemyWins) {
    FinishRun r;
    r.crossLine();
    r.g.world.runFor(0.3);
    r.rig().manKilled = 3;

    SceneObject* coins = r.nextCoins();
    r.touch("FinishLine/Front");
    EXPECT_EQ(r.wins() + r.fails(), 0u);
    EXPECT_TRUE(r.g.level().started);
    EXPECT_LT(r.rig().manKilled, 0) << "4 off a counter of 3, besides what the death itself takes";
    // The rig's own share gives 3 - 4 = -1, the highest value allowed here; the enemy's death may
    // lower it further.
    EXPECT_LE(r.rig().manKilled, -1);
    // The burst was placed before the rig ran on in that frame, so one frame's run at 60 per
    // second is taken off.
    EXPECT_TRUE(near(coins->transform().position(),
                     r.rig().transform().position() - Vec3(0.0f, 0.0f, r.rig().forwardSpeed / 60.0f)))
        << "the kill's burst at the rig, unturned";
    EXPECT_TRUE(sameRotation(coins->transform().rotation(), Quat(1.0f, 0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(r.rig().transform().localScale().x, 1.0f);

    // The counter is below zero by now, so this touch ends the level with a win instead of buying
    // a kill.
    r.touch("FinishLine/Middle");
    EXPECT_EQ(r.wins(), 1u);
    EXPECT_FALSE(r.g.level().started);
    r.g.world.runFor(0.1);
    EXPECT_GT(r.rig().transform().localScale().x, 0.05f);
    EXPECT_LT(r.rig().transform().localScale().x, 0.95f);
    r.g.world.runFor(0.2);
    EXPECT_FLOAT_EQ(r.rig().transform().localScale().x, 0.0f);
}

TEST(FinishFight, AnEnemyNotAmongTheFinalOnesDecidesNothing) {
    FinishRun r;
    r.crossLine();
    r.g.world.runFor(0.3);
    // A spent counter would win at a final enemy, which leaves Front's absence from the list as
    // the only reason for nothing to happen.
    r.rig().manKilled = -1;
    r.rig().finalEnemies.erase(r.rig().finalEnemies.begin());  // Front
    r.touch("FinishLine/Front");
    EXPECT_EQ(r.wins() + r.fails(), 0u);
    EXPECT_EQ(r.rig().manKilled, -1);

    r.touch("FinishLine/Middle");
    EXPECT_EQ(r.wins(), 1u) << "a spent counter wins at the next final enemy";
}

TEST(HardFinish, WinsARunningLevelOnlyOnce) {
    FinishRun r;
    r.put(Vec3(0.0f, 0.0f, 129.0f));
    r.put(Vec3(0.0f, 0.0f, 130.0f));
    EXPECT_EQ(r.wins(), 1u);
    EXPECT_FALSE(r.g.level().started);

    // Over the end again after the level has ended: nothing more.
    r.put(Vec3(0.0f, 0.0f, 125.0f));
    r.put(Vec3(0.0f, 0.0f, 130.0f));
    EXPECT_EQ(r.wins(), 1u);
    EXPECT_EQ(r.fails(), 0u);
}

TEST(HardFinish, AfterAFailDoesNothing) {
    FinishRun r;
    r.g.level().failGame();
    r.put(Vec3(0.0f, 0.0f, 129.0f));
    r.put(Vec3(0.0f, 0.0f, 130.0f));
    EXPECT_EQ(r.wins(), 0u);
    // The single fail is the one requested above; reaching the end adds neither a win nor another
    // fail.
    EXPECT_EQ(r.fails(), 1u);
}

}  // namespace
}  // namespace ys
