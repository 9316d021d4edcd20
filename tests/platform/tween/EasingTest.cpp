#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

namespace ys {
namespace {

struct EaseCase {
    Ease easing;
    /// As written in scene files.
    std::string_view name;
    /// Closed-form values at t = ¼ and t = ½, worked out from the formulas by hand. The InOut
    /// easings switch halves at ½, so ¼ is what reaches their first half.
    float quarter;
    float half;
};

// Back: c₁ = 1.70158, c₃ = 2.70158, so In(½) = c₃/8 − c₁/4. Elastic: the sines land on ±1, ±½
// or −sin 50°. Bounce: ½ falls on the second hop, 7.5625·(1/22)² + 0.75 = 0.765625.
constexpr EaseCase kEaseCases[] = {
    {Ease::Linear, "Linear", 0.25f, 0.5f},
    {Ease::InQuad, "InQuad", 0.0625f, 0.25f},
    {Ease::OutQuad, "OutQuad", 0.4375f, 0.75f},
    {Ease::InOutQuad, "InOutQuad", 0.125f, 0.5f},
    {Ease::InCubic, "InCubic", 0.015625f, 0.125f},
    {Ease::OutCubic, "OutCubic", 0.578125f, 0.875f},
    {Ease::InOutCubic, "InOutCubic", 0.0625f, 0.5f},
    {Ease::InSine, "InSine", 0.07612047f, 0.29289322f},
    {Ease::OutSine, "OutSine", 0.38268343f, 0.70710678f},
    {Ease::InOutSine, "InOutSine", 0.14644661f, 0.5f},
    {Ease::InExpo, "InExpo", 0.0055242717f, 0.03125f},
    {Ease::OutExpo, "OutExpo", 0.8232233f, 0.96875f},
    {Ease::InOutExpo, "InOutExpo", 0.015625f, 0.5f},
    {Ease::InBack, "InBack", -0.06413656f, -0.0876975f},
    {Ease::OutBack, "OutBack", 0.81740969f, 1.0876975f},
    {Ease::InOutBack, "InOutBack", -0.09968184f, 0.5f},
    {Ease::InElastic, "InElastic", -0.0055242717f, -0.015625f},
    {Ease::OutElastic, "OutElastic", 0.91161165f, 1.015625f},
    {Ease::InOutElastic, "InOutElastic", 0.011969444f, 0.5f},
    {Ease::InBounce, "InBounce", 0.02734375f, 0.234375f},
    {Ease::OutBounce, "OutBounce", 0.47265625f, 0.765625f},
    {Ease::InOutBounce, "InOutBounce", 0.1171875f, 0.5f},
};
static_assert(std::size(kEaseCases) == static_cast<std::size_t>(Ease::InOutBounce) + 1,
              "every easing has a row");

TEST(Easing, StartsAtZeroPassesKnownValuesAndEndsAtOne) {
    for (const EaseCase& c : kEaseCases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(ease(c.easing, 0.0f), 0.0f);
        EXPECT_NEAR(ease(c.easing, 0.25f), c.quarter, 2e-6f);
        EXPECT_NEAR(ease(c.easing, 0.5f), c.half, 2e-6f);
        EXPECT_EQ(ease(c.easing, 1.0f), 1.0f);
    }
}

TEST(Easing, ProgressOutsideTheRangeIsClamped) {
    for (const EaseCase& c : kEaseCases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(ease(c.easing, -0.25f), 0.0f);
        EXPECT_EQ(ease(c.easing, 1.5f), 1.0f);
    }
}

TEST(Easing, NamesMatchSceneFilesBothWays) {
    for (const EaseCase& c : kEaseCases) {
        EXPECT_EQ(easeName(c.easing), c.name);
        bool ok = false;
        EXPECT_EQ(parseEase(c.name, ok), c.easing) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

TEST(Easing, UnknownNameGivesTheDefaultAndSaysSo) {
    for (const char* name : {"outquad", "", "OutQuad ", "Bounce"}) {
        bool ok = true;
        EXPECT_EQ(parseEase(name, ok), Ease::OutQuad) << '"' << name << '"';
        EXPECT_FALSE(ok);
    }
}

}  // namespace
}  // namespace ys
