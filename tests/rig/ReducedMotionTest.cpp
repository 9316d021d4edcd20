#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/services/PlayerSettings.h"
#include "platform/ui/Text.h"
#include "support/FinishRun.h"

namespace ys {
namespace {

using test::FinishRun;

/// Degrees `rotation` turns away from none.
float turned(const Quat& rotation) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(rotation.w))));
}

/// Rises the rig from its stone to the Run fixture's pistol: a model switch, the power label's
/// count and the year bar's shake all start.
void riseToAFirearm(FinishRun& r) {
    r.rig().currentPower = 25;
    r.rig().startSequence(r.rig().LevelUp(1));
}

/// One movement reduced motion leaves out, measured as how far it has taken its object from rest.
struct Effect {
    const char* tag;
    const char* name;
    const char* scene;
    std::function<void(FinishRun&)> begin;
    std::function<float(FinishRun&)> away;
    /// How far it goes in full motion at its widest, and where it ends.
    float widestAtLeast;
    float endsAt;
    double lasts;
};
void PrintTo(const Effect& e, std::ostream* os) {
    *os << e.name;
}

const Effect kEffects[] = {
    {"FinishWidening", "the finish line's widening of the view", "FinishZone",
     [](FinishRun& r) { r.crossLine(); }, [](FinishRun& r) { return r.fieldOfView() - 60.0f; }, 1.0f, 20.0f,
     0.3},
    {"SwitchRoll", "the rig's roll as its model switches", "Run", riseToAFirearm,
     [](FinishRun& r) { return glm::degrees(std::acos(std::min(1.0f, r.rig().transform().up().y))); }, 30.0f,
     0.0f, 0.6},
    {"PowerLabelWobble", "the power label's wobble", "Run", riseToAFirearm,
     [](FinishRun& r) { return turned(r.g.object("Canvas/InGame/PowerText").transform().rotation()); }, 1.0f,
     0.0f, 0.3},
    {"YearBarWobble", "the year bar's wobble", "Run", riseToAFirearm,
     [](FinishRun& r) { return turned(r.g.object("Canvas/InGame/YearBar").transform().localRotation()); },
     1.0f, 0.0f, 0.2},
};

class ReducedMotion : public ::testing::TestWithParam<Effect> {};

TEST_P(ReducedMotion, FullMotionPlaysTheEffectAndReducedMotionLeavesItOut) {
    const Effect& e = GetParam();
    for (const bool reduced : {false, true}) {
        FinishRun r(e.scene);
        setReducedMotion(r.g.store(), reduced);
        e.begin(r);
        // Every frame while it runs: the widest point is in the middle, not at the end.
        float widest = 0.0f;
        float halfWay = 0.0f;
        const double from = r.g.world.time();
        while (r.g.world.time() - from < e.lasts) {
            r.g.world.runFrame();
            widest = std::max(widest, e.away(r));
            if (r.g.world.time() - from <= e.lasts / 2.0) halfWay = std::max(halfWay, e.away(r));
        }
        r.g.world.runFor(0.5);
        const std::string mode = reduced ? "with reduced motion" : "in full motion";
        if (reduced) {
            EXPECT_NEAR(widest, 0.0f, 0.01f) << e.name << " " << mode;
            EXPECT_NEAR(e.away(r), 0.0f, 0.01f) << e.name << " " << mode << ", at the end";
        } else {
            EXPECT_GE(halfWay, e.widestAtLeast) << e.name << " " << mode << ", half-way";
            if (e.endsAt > 0.0f) {
                EXPECT_LT(halfWay, e.endsAt - 1.0f) << e.name << " glides there, " << mode;
            }
            EXPECT_NEAR(e.away(r), e.endsAt, 0.01f) << e.name << " " << mode << ", at the end";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, ReducedMotion, ::testing::ValuesIn(kEffects),
                         [](const auto& param) { return std::string(param.param.tag); });

TEST(ReducedMotion, TheLabelAndTheBarStillSwellAndTheLabelStillFlashes) {
    for (const bool reduced : {false, true}) {
        FinishRun r("Run");
        setReducedMotion(r.g.store(), reduced);
        riseToAFirearm(r);
        // Half-way through the swells (0.2 s up for the label, 0.05 s for the bar before its
        // next step cuts in).
        r.g.world.runFrames(4);
        const std::string mode = reduced ? "with reduced motion" : "in full motion";
        const SceneObject& label = r.g.object("Canvas/InGame/PowerText");
        EXPECT_GT(label.transform().localScale().x, 1.01f) << mode;
        EXPECT_LT(label.getComponent<Text>()->color.b, 0.9f) << "the green flash, " << mode;
        EXPECT_GT(r.g.object("Canvas/InGame/YearBar").transform().localScale().x, 1.51f) << mode;

        r.g.world.runFor(0.6);
        EXPECT_NEAR(label.transform().localScale().x, 1.0f, 1e-4f) << mode;
        EXPECT_NEAR(r.g.object("Canvas/InGame/YearBar").transform().localScale().x, 1.5f, 1e-4f) << mode;
        EXPECT_EQ(r.rig().currentGun, 2) << "the model switches all the same, " << mode;
        EXPECT_TRUE(r.rig().canShoot) << mode;
    }
}

}  // namespace
}  // namespace ys
