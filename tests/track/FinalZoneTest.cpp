/*
 * Plays small fixture levels to check the labels of the bonus row, the floating multiplier label
 * and the list of final enemies. The BonusRow fixture loads its scene and runs one frame, so a
 * test starts with the row's labels already made. The multiplier tests then set the rig's xAmount,
 * call Summon and read back the text or the scale. The last test needs only a loaded level and
 * runs no frame itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/Device.h"
#include "platform/ui/Text.h"
#include "support/GameWorld.h"
#include "track/BonusXs.h"
#include "track/FinalScript.h"
#include "track/XCanvas.h"

namespace ys {
namespace {

using test::GameWorld;

/// The bonus row fixture: Row with 25 steps (Row/Step0 ... Row/Step24) and the BonusLabel
/// template (two active texts and an inactive one), EmptyRow with no steps listed, a bare rig
/// and the floating label Canvas/Multiplier authored at scale 2.
struct BonusRow {
    GameWorld g;
    BonusRow() {
        g.load("BonusRow");
        g.world.runFrame();
    }
    XCanvas& label() { return *XCanvas::instance; }
    float scale() { return label().transform().localScale().x; }
};

// Step i reads 1 + i / 10 before the point and i % 10 after it: step 0 gives 1.0, step 13 gives
// 2.3 and step 24 gives 3.4.
TEST(BonusRow, TwentyFiveStepsReadOnePointZeroToThreePointFourEachUnderItsStep) {
    BonusRow r;
    const BonusXs& row = *r.g.object("Row").getComponent<BonusXs>();
    for (int i = 0; i < 25; ++i) {
        SceneObject& step = r.g.object("Row/Step" + std::to_string(i));
        // Fatal, because child(0) below needs the label copy to be there.
        ASSERT_EQ(step.childCount(), 1u) << "step " << i;
        SceneObject& copy = step.child(0);
        const std::string expected = std::to_string(1 + i / 10) + "." + std::to_string(i % 10);
        EXPECT_EQ(copy.findChild("Value")->getComponent<Text>()->text, expected);
        EXPECT_EQ(copy.findChild("Shadow")->getComponent<Text>()->text, expected);
        EXPECT_EQ(copy.findChild("Spare")->getComponent<Text>()->text, "spare")
            << "inactive texts keep theirs";

        const Vec3 p = copy.transform().localPosition();
        EXPECT_FLOAT_EQ(p.y, 1.5f);
        EXPECT_FLOAT_EQ(p.z, 0.2f);
        // A quaternion and its negation are the same rotation, so the absolute dot product near 1
        // accepts either sign.
        EXPECT_GT(
            std::abs(glm::dot(copy.transform().localRotation(), quatFromEuler(Vec3(0.0f, 180.0f, 0.0f)))),
            0.9999f);
        EXPECT_EQ(copy.transform().localScale(), Vec3(1.25f));
    }
    // The counters end on the digits of the last label, 3.4, and not on a next one.
    EXPECT_EQ(row.startX, 3);
    EXPECT_EQ(row.startDot, 4);
}

TEST(BonusRow, AnEmptyRowMakesNoLabels) {
    BonusRow r;
    EXPECT_EQ(r.g.object("EmptyRow/Step0").childCount(), 0u);
    // The one child is Step0, so no label was hung on the row itself either.
    EXPECT_EQ(r.g.object("EmptyRow").childCount(), 1u);
}

// Summon prints the rig's xAmount as it stands, so the first call shows X1.00 and the 0.1 added
// afterwards appears only on the next call. Calls 1 to 20 run from X1.00 to X2.90, and calls 21 to
// 23 stay at X3.00.
TEST(MultiplierLabel, StartsHiddenAndShowsEveryStepUpToTheCapOfThree) {
    BonusRow r;
    EXPECT_EQ(r.label().startScale, Vec3(2.0f));
    EXPECT_EQ(r.scale(), 0.0f) << "hidden until the first death";

    GunParentScript& rig = r.g.rig();
    ASSERT_FLOAT_EQ(rig.xAmount, 1.0f);
    std::vector<std::string> shown;
    std::vector<float> between;
    for (int call = 0; call < 23; ++call) {
        r.label().Summon(Vec3(0.0f), Color(0.2f, 0.4f, 0.6f, 1.0f));
        shown.push_back(r.g.text("Canvas/Multiplier"));
        rig.xAmount += 0.1f;  // as a death does, after the label
        between.push_back(rig.xAmount);
    }
    std::vector<std::string> expected;
    for (int tenth = 10; tenth <= 29; ++tenth)
        expected.push_back("X" + std::to_string(tenth / 10) + "." + std::to_string(tenth % 10) + "0");
    expected.insert(expected.end(), {"X3.00", "X3.00", "X3.00"});
    EXPECT_EQ(shown, expected);
    // Summon also writes the cap back to the rig. Call 21 leaves 3.1; call 22 cuts that to 3.0
    // before the loop adds 0.1, giving 3.1 again, where an uncapped value would reach 3.2.
    for (std::size_t i = 20; i < between.size(); ++i) EXPECT_FLOAT_EQ(between[i], 3.1f) << "call " << i + 1;
    EXPECT_EQ(r.g.object("Canvas/Multiplier").getComponent<Text>()->color, Color(0.2f, 0.4f, 0.6f, 1.0f));
}

TEST(MultiplierLabel, WritesTheDevicesDecimalSeparator) {
    struct Case {
        char separator;
        const char* shown;
    };
    for (const Case c : {Case{'.', "X1.30"}, Case{',', "X1,30"}}) {
        BonusRow r;
        Device::of(r.g.world).setDecimalSeparator(c.separator);
        r.g.rig().xAmount = 1.3f;
        r.label().Summon(Vec3(0.0f), Color(1.0f));
        EXPECT_EQ(r.g.text("Canvas/Multiplier"), c.shown);
    }
}

TEST(MultiplierLabel, ASecondSummonMidPopStartsAgainFromNothing) {
    BonusRow r;
    r.label().Summon(Vec3(0.0f), Color(1.0f));
    EXPECT_EQ(r.scale(), 0.0f);
    // Three frames at 60 per second are 0.05 s, half of the pop, so the scale is well between 0
    // and the authored 2.
    r.g.world.runFor(3.0 / 60.0);
    const float midway = r.scale();
    EXPECT_GT(midway, 0.1f) << "the 0.1 s pop is on its way";
    EXPECT_LT(midway, 1.9f);

    r.label().Summon(Vec3(0.0f), Color(1.0f));
    EXPECT_EQ(r.scale(), 0.0f) << "cut short";
    r.g.world.runFrame();
    EXPECT_LT(r.scale(), midway) << "growing again from nothing, not from where the first pop was";
    // With the single frame above, this makes three frames since the second Summon, the same age
    // at which midway was measured.
    r.g.world.runFor(2.0 / 60.0);
    EXPECT_FLOAT_EQ(r.scale(), midway) << "the same pop as the first";
    // Longer than the rest of the pop, so the label has settled at its authored scale.
    r.g.world.runFor(0.2);
    EXPECT_EQ(r.label().transform().localScale(), Vec3(2.0f));
}

TEST(FinishZone, GathersTheActiveEnemiesBelowTheLineInHierarchyOrder) {
    GameWorld g;
    g.load("FinishZone");
    const FinalScript& zone = *g.object("FinishLine").getComponent<FinalScript>();
    // Compares pointers in order, so a reordered list fails as well as a wrong one.
    EXPECT_EQ(zone.finalEnemies,
              (std::vector<SceneObject*>{&g.object("FinishLine/Front"), &g.object("FinishLine/Middle"),
                                         &g.object("FinishLine/Back")}))
        << "Asleep is inactive, Cuttable is not below the line";
}

}  // namespace
}  // namespace ys
