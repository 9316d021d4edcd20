/*
 * Follows the rig after the finish line: how the list of final enemies empties, how that wins the
 * level, and what the run does in every frame. Enemies leave the list through FinalEnemyRemove or
 * by being passed, and the last departure wins and starts a 2 s glide to the depth of the farthest
 * one. Other cases cover the periodic model check, the straightening of rig and bend, and the kill
 * counter with the enemies' own deaths included. Crossing the line comes first, as it fills the
 * list.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/WorldBend.h"
#include "support/FinishRun.h"

namespace ys {
namespace {

using test::FinishRun;

bool holds(const GunParentScript& rig, const SceneObject& enemy) {
    return std::find(rig.finalEnemies.begin(), rig.finalEnemies.end(), &enemy) != rig.finalEnemies.end();
}

TEST(FinishRun, TheLastFinalEnemyGoneWinsAndTheRigGlidesOnToTheFarthest) {
    FinishRun r;
    r.crossLine();
    r.g.world.runFor(0.3);
    SceneObject& front = r.g.object("FinishLine/Front");
    SceneObject& middle = r.g.object("FinishLine/Middle");
    SceneObject& back = r.g.object("FinishLine/Back");

    // As the enemies' deaths report themselves, farthest last.
    r.rig().FinalEnemyRemove(&middle);
    // A repeated report must be ignored: the list goes from three to two, stays at two, then drops
    // to one. Counting it twice would win while Back still stands.
    r.rig().FinalEnemyRemove(&middle);
    r.rig().FinalEnemyRemove(&front);
    EXPECT_EQ(r.wins(), 0u) << "one final enemy still stands";
    EXPECT_TRUE(holds(r.rig(), back));
    const float running = r.z();
    r.g.world.runFor(0.5);
    EXPECT_NEAR(r.z() - running, 0.5f * r.rig().forwardSpeed, 0.2f) << "no glide yet, only the run";

    r.rig().FinalEnemyRemove(&back);
    EXPECT_EQ(r.wins(), 1u);
    EXPECT_FALSE(r.g.level().started);
    const float from = r.z();
    // Leaves more than 10 units to glide, so the half-way check below has room on both sides.
    ASSERT_LT(from, 100.0f);

    r.g.world.runFor(1.0);
    EXPECT_GT(r.z(), from + 1.0f) << "half-way through the 2 s glide";
    EXPECT_LT(r.z(), 109.0f);
    // 2.05 s in total, just past the end of the glide.
    r.g.world.runFor(1.05);
    EXPECT_FLOAT_EQ(r.z(), 110.0f);
    r.g.world.runFor(0.5);
    EXPECT_FLOAT_EQ(r.z(), 110.0f) << "the ended level no longer runs the rig on";
}

TEST(FinishRun, AZoneWithoutFinalEnemiesWinsAtTheFirstEnemyPassedWithoutAGlide) {
    FinishRun r("BareFinish");
    r.crossLine();
    EXPECT_TRUE(r.rig().finalEnemies.empty());
    // With no final enemy the depth stays at 0, so a glide started by mistake would drag the rig
    // back to the start.
    EXPECT_FLOAT_EQ(r.rig().highestX, 0.0f);

    // Stops in the winning frame so that the position can be checked; the limit of 300 frames
    // keeps a level that is never won from hanging the test.
    for (int frame = 0; frame < 300 && r.wins() == 0; ++frame) r.g.world.runFrame();
    ASSERT_EQ(r.wins(), 1u);
    const float at = r.z();
    EXPECT_GT(at, 40.0f) << "won as the rig passed the straggler";
    // Allows two frames of travel beyond the straggler at z 40.
    EXPECT_LT(at, 40.0f + 2.0f * r.rig().forwardSpeed / 60.0f);
    r.g.world.runFor(2.5);
    EXPECT_FLOAT_EQ(r.z(), at) << "no glide with no final enemy to glide to";
}

TEST(FinishRun, AFinalEnemyLeftBehindIsDroppedAndTheLastOnePassedWins) {
    FinishRun r;
    r.crossLine();
    r.g.world.runFor(0.3);
    // Beside the track, so that the rig touches none of them on its way.
    r.put(Vec3(8.0f, 0.0f, 101.0f));
    r.g.world.runFrame();
    EXPECT_FALSE(holds(r.rig(), r.g.object("FinishLine/Front"))) << "passed, never killed";
    EXPECT_EQ(r.rig().finalEnemies.size(), 2u);
    EXPECT_EQ(r.wins(), 0u);

    r.put(Vec3(8.0f, 0.0f, 111.0f));
    r.g.world.runFrame();
    EXPECT_TRUE(r.rig().finalEnemies.empty());
    EXPECT_EQ(r.wins(), 1u) << "several enemies passed in one frame win once";
    r.g.world.runFor(2.1);
    // The glide also works backwards, from z 111 to Back's 110.
    EXPECT_FLOAT_EQ(r.z(), 110.0f) << "back to where the farthest stood";
}

TEST(FinishRun, EveryDrainIntervalTheModelIsReEvaluatedWithThePowerUnchanged) {
    log::Capture logs;
    FinishRun r;
    r.rig().currentPower = 5;
    r.crossLine();
    const int gun = r.rig().currentGun;

    // The checks fall at 0.9, 1.1 and 3.1 s after the line, clear of the whole seconds at which
    // the drains come, and expect 0, 1 and 3 of them.
    r.g.world.runFor(0.9);
    EXPECT_EQ(logs.count("LevelDowned"), 0) << "the first drain comes a full interval after the line";
    r.g.world.runFor(0.2);
    EXPECT_EQ(logs.count("LevelDowned"), 1);
    r.g.world.runFor(2.0);
    EXPECT_EQ(logs.count("LevelDowned"), 3) << "once a second";
    EXPECT_EQ(r.rig().currentPower, 5);
    EXPECT_EQ(r.rig().currentGun, gun);
    EXPECT_EQ(r.g.text("Canvas/InGame/PowerText"), "5");

    // The ended level stops the finish run: no more drains, no more running.
    r.g.level().failGame();
    // One frame lets the run notice the end of the level before the resting position is taken.
    r.g.world.runFrame();
    const float stopped = r.z();
    r.g.world.runFor(2.0);
    EXPECT_EQ(logs.count("LevelDowned"), 3);
    EXPECT_FLOAT_EQ(r.z(), stopped);
}

TEST(FinishRun, TheRunKeepsTheRigStraightAndRelaxesTheBend) {
    FinishRun r;
    r.crossLine();
    r.g.world.runFor(0.3);
    WorldBend& bend = *r.g.object("Bend").getComponent<WorldBend>();
    // Crossing the line has already set the bend to 0, so a new value is needed to see it relax.
    bend.horizontalBendSize = 0.5f;
    r.rig().transform().setLocalEulerAngles(Vec3(0.0f, 30.0f, 0.0f));
    r.g.world.runFrame();
    // Each frame takes off the frame time divided by 10: 0.5 becomes about 0.49917 after a
    // sixtieth of a second.
    EXPECT_NEAR(bend.horizontalBendSize, 0.5f * (1.0f - (1.0f / 60.0f) / 10.0f), 1e-6f);
    EXPECT_LT(std::abs(glm::dot(r.rig().transform().localRotation(), Quat(1.0f, 0.0f, 0.0f, 0.0f))) - 1.0f,
              1e-6f);
    // A yaw of 30 degrees would give about 0.966, so one frame must have removed practically the
    // whole turn.
    EXPECT_GT(std::abs(glm::dot(r.rig().transform().localRotation(), Quat(1.0f, 0.0f, 0.0f, 0.0f))),
              0.99999f);
}

// The rig's part and the enemy's own part of one fight together: the cut's count, the death's
// four and the rig's four more, the label showing the multiplier from before the death.
TEST(FinishFightWithRealEnemies, ACutCountsAndTheKillOfAFinalEnemyLeavesTheCounterFiveDown) {
    FinishRun r;
    r.touch("Cuttable");
    EXPECT_EQ(r.rig().manKilled, 1) << "the cut counts";
    EXPECT_FALSE(r.g.object("Cuttable").getComponent<BoxCollider>()->enabled());

    r.crossLine();
    r.g.world.runFor(0.3);
    // Overwrites the 1 from the cut, so the sum below starts at 3: less 4 for the death and 4 for
    // the fight, it ends at -5.
    r.rig().manKilled = 3;
    r.touch("FinishLine/Front");
    EXPECT_EQ(r.rig().manKilled, -5) << "the death takes 4, the rig's fight 4 more";
    EXPECT_FALSE(holds(r.rig(), r.g.object("FinishLine/Front"))) << "the death reports itself";
    EXPECT_FLOAT_EQ(r.rig().xAmount, 1.1f);
    EXPECT_EQ(r.g.text("Canvas/Multiplier"), "X1.00");
    EXPECT_FALSE(r.g.object("FinishLine/Front").getComponent<BoxCollider>()->enabled());

    // At -5 the counter buys no further kill, so the next final enemy wins the level.
    r.touch("FinishLine/Middle");
    EXPECT_EQ(r.wins(), 1u);
}

}  // namespace
}  // namespace ys
