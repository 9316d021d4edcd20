#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/data/Ledger.h"
#include "shop/UpgradeManager.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

/// The fixture level `scene` on level 3 with `coins`, played up to a win with a reward of 9.
void wonLevel3(GameWorld& g, const char* scene, int coins) {
    g.store().setInt("Level", 3);
    g.store().setInt("Coin", coins);
    g.store().setFloat("LootMultiplier", 1.0f);
    g.load(scene);
    g.start();
    g.rig().finalGunNumber = 37;
    g.rig().finalManKilled = 5;
    g.rig().xAmount = 1.5f;
    g.level().winGame();
    g.world.runFrame();
}

/// The start screen's shop on level 7 with `coins`.
void shopOnLevel7(GameWorld& g, int coins) {
    g.store().setInt("Level", 7);
    g.store().setInt("Coin", coins);
    g.load("Shop");
    g.world.runFrame();
}

std::string rows(const std::vector<Ledger::Entry>& entries) {
    std::string text;
    for (const Ledger::Entry& e : entries)
        text += (text.empty() ? "" : ", ") + e.key + " " + std::to_string(e.level) + " " +
                std::to_string(e.amount) + " " + e.reason;
    return text;
}

TEST(CoinLedger, EveryChangeOfTheBalanceHasItsRowWithTheLevelAndWhy) {
    constexpr int kMax = std::numeric_limits<int>::max();
    const struct {
        const char* change;
        void (*play)(GameWorld&);
        int coinsAfter;
        /// "key level amount reason", oldest first.
        const char* rows;
    } cases[] = {
        // "Level" was raised at the win: a claim is the row of the level won.
        {"plain claim",
         [](GameWorld& g) {
             wonLevel3(g, "Run", 4);
             g.level().nextLevel(true);
         },
         13, "Coin 3 9 claim"},
        {"five-fold claim",
         [](GameWorld& g) {
             wonLevel3(g, "Adverts", 4);
             g.level().MultipleCoin();
             g.world.runFrame();
         },
         49, "Coin 3 45 claim x5"},
        {"development key V",
         [](GameWorld& g) {
             wonLevel3(g, "Run", 4);
             g.key(Key::V);
         },
         513, "Coin 3 9 claim, Coin 3 500 development key V"},
        // The row says what was paid, not what was asked: the balance stops at INT_MAX.
        {"claim at the top of the range",
         [](GameWorld& g) {
             wonLevel3(g, "Run", kMax - 4);
             g.level().nextLevel(true);
         },
         kMax, "Coin 3 4 claim"},
        {"power bought",
         [](GameWorld& g) {
             shopOnLevel7(g, 200);
             UpgradeManager::instance->PowerUpgrade();
         },
         50, "Coin 7 -150 upgrade power"},
        {"loot bought",
         [](GameWorld& g) {
             shopOnLevel7(g, 200);
             UpgradeManager::instance->LootUpgrade();
         },
         50, "Coin 7 -150 upgrade loot"},
        // What does not change the balance has no row.
        {"purchase short of coins",
         [](GameWorld& g) {
             shopOnLevel7(g, 149);
             UpgradeManager::instance->PowerUpgrade();
         },
         149, ""},
        {"power paid with an advert",
         [](GameWorld& g) {
             shopOnLevel7(g, 200);
             UpgradeManager::instance->PowerUpgradeRewardedReward();
         },
         200, ""},
        // The plain claim taken while the advert plays: the advert then pays nothing.
        {"plain claim during the five-fold's advert",
         [](GameWorld& g) {
             wonLevel3(g, "Adverts", 4);
             g.level().MultipleCoin();
             g.level().nextLevel(true);
             g.world.runFrame();
         },
         13, "Coin 3 9 claim"},
    };
    for (const auto& c : cases) {
        GameWorld g(R"({"InterSaniye": -1})");
        c.play(g);
        EXPECT_EQ(g.store().getInt("Coin"), c.coinsAfter) << c.change;
        EXPECT_EQ(rows(Ledger(g.store()).all()), c.rows) << c.change;
    }
}

}  // namespace
}  // namespace ys
