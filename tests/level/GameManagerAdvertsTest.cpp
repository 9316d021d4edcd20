/*
 * Plays wins and claims with and without an ad controller and checks which adverts are asked for,
 * what they pay and how the payment reaches the store. Most tests go through WonWithAdverts, which
 * stores the progress, loads the level, starts it and then sets the rig's finish values; win()
 * ends the level and a claim follows. The results are read from the event outbox, the shared
 * AdManager::Instance and the store, mostly after a further frame, since a rewarded advert pays
 * its coins in the frame after the claim.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/scene/SceneManager.h"
#include "services/AdManager.h"
#include "support/CommitWatch.h"
#include "support/GameWorld.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using test::GameWorld;

// The outbox keeps earlier events, so the count is a running total since the world began, not the
// number since the last call.
int adEvents(World& world, std::string_view name) {
    int n = 0;
    for (const auto& e : world.outbox().byService("ads")) n += e.name == name ? 1 : 0;
    return n;
}

int adControllers(World& world) {
    int n = 0;
    world.forEachObject([&](SceneObject& o) { n += o.getComponent<AdManager>() != nullptr ? 1 : 0; });
    return n;
}

/// The fixture level with an ad controller template, played up to a win with a level reward of
/// 9; the advertising service is ready and every interstitial request may show one.
struct WonWithAdverts {
    GameWorld g;
    // The reward of 9 is 5 + (37 / 10) x 1.5 = 9.5 with the fraction dropped. The loot multiplier
    // has to be stored, since without one the level pays nothing.
    explicit WonWithAdverts(int level = 1, std::string_view remote = R"({"InterSaniye": -1})",
                            std::string dataDir = {})
        : g(remote, 1, std::move(dataDir)) {
        g.store().setInt("Level", level);
        g.store().setInt("Coin", 100);
        g.store().setFloat("LootMultiplier", 1.0f);
        g.load("Adverts");
        g.start();
        g.rig().finalGunNumber = 37;
        g.rig().finalManKilled = 5;
        g.rig().xAmount = 1.5f;
    }
    void win() {
        g.level().winGame();
        g.world.runFrame();
    }
};

TEST(GameManagerAdverts, TheFirstLevelMakesTheAdControllerAndLaterLevelsKeepIt) {
    GameWorld g;
    g.load("Adverts");
    ASSERT_NE(AdManager::Instance, nullptr);
    AdManager* made = AdManager::Instance;
    EXPECT_EQ(adControllers(g.world), 1);

    // "Run" has no ad controller template, so there the pointer can only be the one made by the
    // first level. "Adverts" has one and must still not make a second.
    for (const char* next : {"Adverts", "Run"}) {
        ASSERT_TRUE(g.world.scenes().loadScene(next));
        g.world.runFrame();
        EXPECT_EQ(AdManager::Instance, made) << next;
        EXPECT_EQ(adControllers(g.world), 1) << next;
    }
    EXPECT_EQ(adEvents(g.world, "initialise"), 1);
}

TEST(GameManagerAdverts, ALevelWithoutTheTemplateSaysSoOnceAndPlaysOnWithoutAdverts) {
    log::Capture logs;
    GameWorld g;
    g.load("Run");
    g.start();
    // The win and the five-fold claim both need the controller, yet the log below may name the
    // missing template once.
    g.level().winGame();
    g.level().MultipleCoin();
    g.world.runFor(1.0);
    EXPECT_EQ(AdManager::Instance, nullptr);
    EXPECT_EQ(logs.countContaining("adManager template"), 1);
    EXPECT_EQ(adEvents(g.world, "showRewarded") + adEvents(g.world, "showInterstitial"), 0);
}

TEST(GameManagerAdverts, TheWinOrTheClaimAsksForTheInterstitialAsTheSettingsSay) {
    const struct {
        int level;
        const char* remote;
        int atWin, atClaim;
    } cases[] = {
        {1, R"({"InterSaniye": -1})", 1, 0},
        {1, R"({"InterSaniye": -1, "FirstInterLevel": 2})", 0, 0},
        {2, R"({"InterSaniye": -1, "FirstInterLevel": 2})", 1, 0},
        {2, R"({"InterSaniye": -1, "InterBeforeUI": false})", 0, 1},
        {1, R"({"InterSaniye": -1, "InterBeforeUI": false, "FirstInterLevel": 2})", 0, 0},
        {1, "{}", 0, 0},  // the countdown has not run out in the first half minute
    };
    // The level compared with FirstInterLevel is the one just won: winning level 1 already stores
    // 2, and still shows nothing when the setting is 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.remote);
        WonWithAdverts w(c.level, c.remote);
        w.win();
        EXPECT_EQ(adEvents(w.g.world, "interstitialShown"), c.atWin) << "at the win";
        w.g.level().nextLevel(true);
        w.g.world.runFrame();
        // The shown events add up over the win and the claim, hence the sum. With atWin 1 and
        // atClaim 0 the claim must not show a second one.
        EXPECT_EQ(adEvents(w.g.world, "interstitialShown"), c.atWin + c.atClaim) << "at the claim";
    }
}

TEST(GameManagerAdverts, TheFiveFoldClaimAsksForARewardedAdvertPayingFiveTimesTheReward) {
    WonWithAdverts w(6);
    w.win();
    w.g.level().MultipleCoin();
    AdManager& ads = *AdManager::Instance;
    // The claim only notes the amount, 5 x 9 = 45. The balance changes when the advert pays, in
    // the frame run further down: 100 + 45 = 145.
    EXPECT_EQ(ads.multiCoin, 45);
    EXPECT_EQ(ads.reward, 2);
    const auto events = w.g.world.outbox().byService("analytics");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "MutlipleCoinRwButton");
    EXPECT_EQ(events.back().params["level"], 6) << "the level just won";

    w.g.world.runFrame();
    EXPECT_EQ(w.g.store().getInt("Coin"), 145) << "five times 9, and not the plain 9 on top";
    EXPECT_TRUE(w.g.level().multi);
}

TEST(GameManagerAdverts, TheFiveFoldClaimReachesTheFileInOneCommit) {
    // A kill between the advert's coins and the next position would pay the claim again.
    test::TempDir dir;
    // The folder is declared before the world, so it is destroyed after the world whose store file
    // lies in it.
    WonWithAdverts w(6, R"({"InterSaniye": -1})", dir.path().string());
    w.win();
    // The ledger's row too: apart from the coins, a kill could leave a balance it cannot explain.
    test::CommitWatch watch(w.g.store(), dir / "store.db", {"Coin", "LevelPref", "ledger"});
    // The watch has to exist before the claim, or the first state, with 100 coins, would be
    // missed. A third state in the list would mean that coins, position and ledger row were split
    // over commits.
    w.g.level().MultipleCoin();
    w.g.world.runFrame();
    EXPECT_EQ(watch.states(),
              (std::vector<std::string>{"Coin=100 LevelPref=1 ledger=-", "Coin=145 LevelPref=2 ledger=+45"}));
}

TEST(GameManagerAdverts, TheFiveFoldOfAHugeRewardPaysIntMax) {
    WonWithAdverts w;
    // Gun number 0 drops the multiplier term and leaves the kills alone to set the reward.
    w.g.rig().finalGunNumber = 0;
    w.g.rig().finalManKilled = 429'496'730;  // five times this is 2^31 + 2
    w.win();
    w.g.level().MultipleCoin();
    EXPECT_EQ(AdManager::Instance->multiCoin, std::numeric_limits<int>::max());
}

TEST(GameManagerAdverts, OnceTheRewardIsClaimedTheFiveFoldClaimAsksForNothing) {
    WonWithAdverts w;
    w.win();
    w.g.level().nextLevel(true);
    // Taken after the plain claim, so the loop at the end looks only at events the late five-fold
    // claim could have added. The coins stay at 100 + 9 = 109.
    const auto before = w.g.world.outbox().all().size();
    w.g.level().MultipleCoin();
    w.g.world.runFrame();
    EXPECT_EQ(adEvents(w.g.world, "showRewarded"), 0);
    EXPECT_EQ(AdManager::Instance->multiCoin, 0);
    EXPECT_EQ(w.g.store().getInt("Coin"), 109);
    const auto after = w.g.world.outbox().all();
    for (std::size_t i = before; i < after.size(); ++i) EXPECT_NE(after[i].name, "MutlipleCoinRwButton");
}

}  // namespace
}  // namespace ys
