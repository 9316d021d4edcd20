/*
 * Plays Level1 from end to end through the scripted runner, taps both shop cards and checks the
 * values that the run reports. Level1Shop prepares a temporary store and script, runs the scene in
 * its constructor and keeps the parsed output, so a test only queries values() afterwards. Check
 * `code` first, since the lists mean little after a failed run.
 */
#include <gtest/gtest.h>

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

/// The shipped Level1 played headless with an input script and `coins` in the store, with the
/// printed lines kept for asserting.
struct Level1Shop {
    int code = 0;
    std::vector<Json> lines;
    std::string err;

    Level1Shop(int coins, const std::string& script, std::vector<std::string> watch) {
        // Lives only as long as the constructor, so everything a test needs is copied into the
        // members before it ends.
        ys::test::TempDir dir;
        Store::open(dir / "store.db")->setInt("Coin", coins);
        ys::test::writeFile(dir / "script.jsonl", script);
        CommonOptions common;
        common.dataDir = dir.path();
        RunOptions options;
        options.scene = "Level1";
        options.input = (dir / "script.jsonl").string();
        options.watch = std::move(watch);
        std::ostringstream out;
        std::ostringstream errors;
        code = runScripted(common, options, out, errors);
        err = errors.str();
        std::istringstream text(out.str());
        // Only lines that open with a brace are parsed as JSON; other output is skipped.
        for (std::string line; std::getline(text, line);)
            if (!line.empty() && line.front() == '{') lines.push_back(Json::parse(line));
    }
    // The values reported for one watched path, in the order printed. An unknown path gives an
    // empty list, not an error.
    [[nodiscard]] std::vector<Json> values(const std::string& path) const {
        std::vector<Json> found;
        for (const Json& l : lines)
            if (l["path"] == path) found.push_back(l["value"]);
        return found;
    }
};

TEST(Level1Shop, TappingTheCardsBuysWithoutStartingTheRun) {
    // The power card sits bottom left, the loot card bottom right.
    const Level1Shop run(
        400, R"({"t":0.5,"tap":[0.29,0.125]}
{"t":1.0,"tap":[0.71,0.125]}
)",
        {"store:Coin", "store:StartPower", "store:LootLevel", "Player:GunParentScript.currentPower",
         "Canvas/StartScreen/Shop/PowerUpgrade/PowerAd:active",
         "Canvas/StartScreen/Shop/LootUpgrade/LootAd:active", "GameManager:GameManager.started"});
    ASSERT_EQ(run.code, 0) << run.err;
    // Each card costs 150 at first: 400 - 150 = 250, then 250 - 150 = 100.
    EXPECT_EQ(run.values("store:Coin"), (std::vector<Json>{400, 250, 100}));
    EXPECT_EQ(run.values("store:StartPower"), (std::vector<Json>{5, 6}));
    EXPECT_EQ(run.values("Player:GunParentScript.currentPower"), (std::vector<Json>{5, 6}));
    EXPECT_EQ(run.values("store:LootLevel"), (std::vector<Json>{1, 2}));
    // Both affordable at first; then the advert is offered for the kind bought last.
    EXPECT_EQ(run.values("Canvas/StartScreen/Shop/PowerUpgrade/PowerAd:active"),
              (std::vector<Json>{true, false, true, false}));
    // After the power purchase 250 coins still cover the loot price of 150, so no loot advert
    // shows. After the loot purchase 100 coins are short of 300, and the loot advert appears.
    EXPECT_EQ(run.values("Canvas/StartScreen/Shop/LootUpgrade/LootAd:active"),
              (std::vector<Json>{true, false, true}));
    // A tap that fell through to the start screen would add a true here.
    EXPECT_EQ(run.values("GameManager:GameManager.started"), (std::vector<Json>{false}));
}

}  // namespace
}  // namespace ys::app
