#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScriptedRun.h"
#include "platform/data/Store.h"
#include "support/TempDir.h"

namespace ys::app {
namespace {

using Json = nlohmann::json;

constexpr const char* kCoin = "store:Coin";
constexpr const char* kCounter = "Canvas/CoinCounter/Coincount:Text.text";
constexpr const char* kArrived = "Canvas/CoinBurst:CoinExplotion.cikanSayi";

/// Level1 won through every good gate with a loot multiplier of 1, then the plain claim
/// tapped twice while the coins fly.
struct ClaimRun {
    std::vector<Json> lines;
    std::string err;

    ClaimRun() {
        ys::test::TempDir dir;
        Store::open(dir / "store.db")->setFloat("LootMultiplier", 1.0f);
        std::ifstream script(std::string(YEARSHOT_FIXTURES) + "/cli/level1_good_gates.jsonl");
        std::ostringstream text;
        text << script.rdbuf();
        // The plain claim's button, at the middle of the screen 350 units below its centre.
        text << R"({"t":33.0,"tap":[0.5,0.318]})"
             << "\n"
             << R"({"t":33.3,"tap":[0.5,0.318]})"
             << "\n";
        ys::test::writeFile(dir / "script.jsonl", text.str());
        CommonOptions common;
        common.dataDir = dir.path();
        common.seed = 1;
        RunOptions options;
        options.scene = "Level1";
        options.input = (dir / "script.jsonl").string();
        options.watch = {kCoin, kCounter, kArrived};
        options.until = 37.0;
        std::ostringstream out;
        std::ostringstream errors;
        EXPECT_EQ(runScripted(common, options, out, errors), 0);
        err = errors.str();
        std::istringstream printed(out.str());
        for (std::string line; std::getline(printed, line);)
            if (!line.empty() && line.front() == '{') lines.push_back(Json::parse(line));
    }
    [[nodiscard]] std::vector<Json> values(const std::string& path) const {
        std::vector<Json> found;
        for (const Json& l : lines)
            if (l["path"] == path) found.push_back(l["value"]);
        return found;
    }
    /// The time of the last print of `value` for `path`; -1 when never printed.
    [[nodiscard]] double timeOf(const std::string& path, const Json& value) const {
        double t = -1.0;
        for (const Json& l : lines)
            if (l["path"] == path && l["value"] == value) t = l["t"].get<double>();
        return t;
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
