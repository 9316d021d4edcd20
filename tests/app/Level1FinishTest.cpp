#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Level1Win.h"

namespace ys::app {
namespace {

using Json = nlohmann::json;

constexpr const char* kOnFinish = "Player:GunParentScript.onFinish";
constexpr const char* kXAmount = "Player:GunParentScript.xAmount";
constexpr const char* kManKilled = "Player:GunParentScript.manKilled";
constexpr const char* kFinalManKilled = "Player:GunParentScript.finalManKilled";
constexpr const char* kFinalGunNumber = "Player:GunParentScript.finalGunNumber";
constexpr const char* kWinScreen = "Canvas/WinScreen:active";
constexpr const char* kReward = "Canvas/WinScreen/NormalClaim/Amount:Text.text";

/// What the player sees of the finish of a won Level1.
struct FinishRun : test::Level1WinRun {
    FinishRun()
        : Level1WinRun(
              {kOnFinish, kXAmount, kManKilled, kFinalManKilled, kFinalGunNumber, kWinScreen, kReward},
              32.0) {}
};

TEST(Level1Finish, TheGoodGatesReachTheFinishKillTheFinalEnemiesAndWin) {
    const FinishRun run;
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.values(kOnFinish), (std::vector<Json>{false, true}));
    EXPECT_EQ(run.values(kWinScreen), (std::vector<Json>{false, true}));

    // Every final enemy dies as a ragdoll: eight steps of 0.1 on the multiplier (two deaths in
    // one frame print as one change).
    const std::vector<Json> multipliers = run.values(kXAmount);
    ASSERT_GE(multipliers.size(), 2u);
    for (std::size_t i = 1; i < multipliers.size(); ++i)
        EXPECT_GT(multipliers[i].get<float>(), multipliers[i - 1].get<float>()) << "change " << i;
    EXPECT_NEAR(multipliers.back().get<float>(), 1.8f, 1e-4f);

    // The close-range models and the bullets cut their way to the line; the final enemies spend
    // the count again.
    const std::vector<Json> kills = run.values(kManKilled);
    const int atTheLine = run.values(kFinalManKilled).back().get<int>();
    EXPECT_GE(atTheLine, 5);
    EXPECT_LT(kills.back().get<int>(), atTheLine);

    // The reward the win screen shows is the level's formula over what the finish froze.
    const auto q = static_cast<float>(run.values(kFinalGunNumber).back().get<int>() / 10);
    const float v = static_cast<float>(atTheLine) + multipliers.back().get<float>() * q;
    EXPECT_EQ(run.values(kReward), (std::vector<Json>{"0", std::to_string(static_cast<int>(v))}));
}

TEST(Level1Finish, TheSameScriptAndSeedPrintTheSameLines) {
    const FinishRun first;
    const FinishRun second;
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.printed, second.printed);
}

}  // namespace
}  // namespace ys::app
