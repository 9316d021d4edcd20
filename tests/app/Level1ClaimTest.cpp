#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Level1Win.h"

namespace ys::app {
namespace {

using Json = nlohmann::json;

constexpr const char* kCoin = "store:Coin";
constexpr const char* kCounter = "Canvas/CoinCounter/Coincount:Text.text";
constexpr const char* kArrived = "Canvas/CoinBurst:CoinExplotion.cikanSayi";

/// Level1 won through every good gate, then the plain claim tapped twice while the coins fly.
struct ClaimRun : test::Level1WinRun {
    // The plain claim's button, at the middle of the screen 350 units below its centre.
    ClaimRun()
        : Level1WinRun({kCoin, kCounter, kArrived}, 37.0,
                       "{\"t\":33.0,\"tap\":[0.5,0.318]}\n{\"t\":33.3,\"tap\":[0.5,0.318]}\n") {
        EXPECT_EQ(code, 0) << err;
    }
};

TEST(Level1Claim, TheClaimPaysOnceTheCoinsReachTheCounterAndTheLevelLoadsAgain) {
    const ClaimRun run;
    // The store's first print is the absent key; the claim then pays once.
    std::vector<Json> coins = run.values(kCoin);
    if (!coins.empty() && coins.front().is_null()) coins.erase(coins.begin());
    ASSERT_EQ(coins.size(), 1u) << run.err;
    const int reward = coins[0].get<int>();
    EXPECT_GT(reward, 0);
    // The counter shows the new total only when the eighth coin arrives.
    EXPECT_EQ(run.values(kCounter), (std::vector<Json>{"0", std::to_string(reward)}));
    EXPECT_EQ(run.timeOf(kCounter, std::to_string(reward)), run.timeOf(kArrived, 8));
    // Then a fresh Level1 with a fresh burst, 0.8 s after the last coin has left.
    const std::vector<Json> arrived = run.values(kArrived);
    ASSERT_FALSE(arrived.empty());
    EXPECT_EQ(arrived.back(), 0);
    EXPECT_GT(run.timeOf(kArrived, 0), run.timeOf(kArrived, 8) + 0.5);
}

}  // namespace
}  // namespace ys::app
