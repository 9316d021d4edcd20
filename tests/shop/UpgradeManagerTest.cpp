/*
 * Tests the upgrade shop: prices, purchases, advert rewards, labels, visible cards, feedback on
 * the rig, and what is saved. Most tests seed the store, load the Shop scene, run one frame and
 * then call UpgradeManager's methods directly, reading results from the store, the labels, the rig
 * and the analytics outbox. The seeding comes before the load where the shop's set-up has to see
 * the values. Backup and commit tests use a store in a temporary directory, and the last test
 * loads a scene that lacks the shop's partners.
 */
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/ObjectPooler.h"
#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/Store.h"
#include "services/AdManager.h"
#include "shop/UpgradeManager.h"
#include "support/CommitWatch.h"
#include "support/GameWorld.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using test::GameWorld;

/// The fixture shop: its six cards under Canvas/Start, a level controller to write its labels,
/// a rig with two models, an ad controller and an "UpgradeEffect" pool.
struct Shop {
    GameWorld g;
    explicit Shop(int coins = 0, std::string_view remote = "{}") : g(remote) {
        // Runs before the load, so the labels and cards of the first frame already reflect these
        // coins. With 0 the key is left unset, which keeps the default Shop a truly fresh store.
        if (coins != 0) g.store().setInt("Coin", coins);
        g.load("Shop");
        g.world.runFrame();
    }
    UpgradeManager& shop() {
        // Throwing fails the test with a message, where a null dereference would end the whole
        // test program.
        if (UpgradeManager::instance == nullptr) throw test::MissingInScene("no shop");
        return *UpgradeManager::instance;
    }
    int stored(const char* key) { return g.store().getInt(key); }
    std::string label(const std::string& name) { return g.text("Canvas/Start/" + name); }
    /// Which of an upgrade's cards are showing: "Power", "PowerInactive", "PowerAd", or several
    /// joined by "+".
    std::string showing(const std::string& upgrade) {
        std::string shown;
        for (const char* card : {"", "Inactive", "Ad"}) {
            // Looks at the card's own flag, so a hidden parent would not change the result.
            if (!g.object("Canvas/Start/" + upgrade + card).activeSelf()) continue;
            shown += (shown.empty() ? "" : "+") + upgrade + card;
        }
        return shown;
    }
    // Both upgrades in one string, power first: "PowerAd LootInactive".
    std::string showing() { return showing("Power") + " " + showing("Loot"); }
    /// The analytics events of that name, as their level numbers.
    std::vector<int> events(std::string_view name) {
        std::vector<int> levels;
        for (const EventOutbox::Event& e : g.world.outbox().byService("analytics"))
            if (e.name == name) levels.push_back(e.params.at("level").get<int>());
        return levels;
    }
};

// ---- Prices ----------------------------------------------------------------------------------

TEST(UpgradePrice, DoublesUpToTheCeiling) {
    // 4799 doubles to 9598, just under the ceiling, and 4800 lands on it exactly. INT_MAX checks
    // that the doubling cannot overflow on its way to the cap.
    const struct {
        int price, next;
    } cases[] = {
        {150, 300}, {4799, 9598}, {4800, 9600}, {5000, 9600}, {9600, 9600}, {INT_MAX, 9600},
    };
    for (const auto& c : cases) EXPECT_EQ(UpgradeManager::nextPrice(c.price), c.next) << c.price;
}

TEST(UpgradePrice, RunsFrom150To9600AndEachPurchaseCostsThePriceBeforeIt) {
    const struct {
        const char* price;
        void (UpgradeManager::*buy)();
    } kinds[] = {{"PowerUpgradePrice", &UpgradeManager::PowerUpgrade},
                 {"LootUpgradePrice", &UpgradeManager::LootUpgrade}};
    for (const auto& kind : kinds) {
        // Eight purchases cost 28650 in all, so the coins never run out and no purchase is
        // refused.
        Shop s(100'000);
        std::vector<int> prices;
        for (int i = 0; i < 8; ++i) {
            // Read before buying, because the purchase itself raises the stored price. The coins
            // must drop by this value and not by the new one.
            const int price = s.stored(kind.price);
            const int coins = s.stored("Coin");
            prices.push_back(price);
            (s.shop().*kind.buy)();
            EXPECT_EQ(s.stored("Coin"), coins - price) << kind.price << " purchase " << i;
        }
        EXPECT_EQ(prices, (std::vector<int>{150, 300, 600, 1200, 2400, 4800, 9600, 9600})) << kind.price;
        EXPECT_EQ(s.stored(kind.price), 9600);
    }
}

// The boundary is inclusive: 150 coins buy at 150, while 149 change nothing. With 5000 coins at
// 4800 the remainder is 200 and the price goes to the 9600 ceiling, where it stays from then on.
TEST(UpgradePrice, APurchaseNeedsCoinsUpToThePriceAndTakesExactlyIt) {
    const struct {
        int price, coins;
        bool bought;
        int priceAfter, coinsAfter;
    } cases[] = {
        {150, 150, true, 300, 0},    {150, 149, false, 150, 149},     {4800, 5000, true, 9600, 200},
        {9600, 9600, true, 9600, 0}, {9600, 9599, false, 9600, 9599},
    };
    for (const bool power : {true, false}) {
        const char* priceKey = power ? "PowerUpgradePrice" : "LootUpgradePrice";
        const char* levelKey = power ? "PowerLevel" : "LootLevel";
        for (const auto& c : cases) {
            // Builds the world by hand instead of using Shop, because the price has to be in the
            // store before the scene is loaded.
            GameWorld g;
            g.store().setInt("Coin", c.coins);
            g.store().setInt(priceKey, c.price);
            g.load("Shop");
            g.world.runFrame();
            UpgradeManager& shop = *UpgradeManager::instance;
            power ? shop.PowerUpgrade() : shop.LootUpgrade();
            const std::string what = std::string(priceKey) + " " + std::to_string(c.price) + " with " +
                                     std::to_string(c.coins) + " coins";
            EXPECT_EQ(g.store().getInt("Coin"), c.coinsAfter) << what;
            EXPECT_EQ(g.store().getInt(priceKey), c.priceAfter) << what;
            EXPECT_EQ(g.store().getInt(levelKey), c.bought ? 2 : 1) << what;
            // lastBought is 1 after a power purchase, 2 after a loot purchase, and still 0 when
            // the purchase was refused.
            EXPECT_EQ(shop.lastBought, c.bought ? (power ? 1 : 2) : 0) << what;
            EXPECT_EQ(
                g.text(power ? "Canvas/Start/Power/PowerUpgradeCost" : "Canvas/Start/Loot/LootUpgradeCost"),
                std::to_string(c.priceAfter))
                << what;
            EXPECT_EQ(g.text("Canvas/Start/Coincount"), std::to_string(c.coinsAfter)) << what;
        }
    }
}

// ---- Set-up and labels -----------------------------------------------------------------------

TEST(UpgradeLabels, AFreshStoreIsRepairedAndShowsLevelOneAtPrice150) {
    // No key was written beforehand, so every value read here was put there by the shop's set-up.
    Shop s;
    EXPECT_EQ(s.stored("PowerLevel"), 1);
    EXPECT_EQ(s.stored("LootLevel"), 1);
    EXPECT_EQ(s.stored("PowerUpgradePrice"), 150);
    EXPECT_EQ(s.stored("LootUpgradePrice"), 150);
    EXPECT_EQ(s.g.store().getFloat("LootMultiplier"), 1.0f);
    for (const char* level :
         {"Power/PowerLevelText", "PowerInactive/PowerLevelTextInactive", "PowerAd/PowerLevelTextAd",
          "Loot/LootLevelText", "LootInactive/LootLevelTextInactive", "LootAd/LootLevelTextAd"})
        EXPECT_EQ(s.label(level), "LEVEL 1") << level;
    // Only the buying and inactive cards are checked for a cost; the level above is checked on the
    // advert cards as well.
    for (const char* cost : {"Power/PowerUpgradeCost", "PowerInactive/PowerUpgradeCostInactive",
                             "Loot/LootUpgradeCost", "LootInactive/LootUpgradeCostInactive"})
        EXPECT_EQ(s.label(cost), "150") << cost;
    EXPECT_EQ(s.label("Coincount"), "0");
    EXPECT_EQ(s.shop().upgradeMode, 1) << "the built-in upgrade mode";
}

TEST(UpgradeLabels, StoredProgressIsKeptAndShown) {
    GameWorld g;
    // Every value differs from the fresh-store default, so a set-up that overwrote existing
    // progress would show up in the checks below.
    g.store().setInt("PowerLevel", 4);
    g.store().setInt("LootLevel", 3);
    g.store().setInt("PowerUpgradePrice", 1200);
    g.store().setInt("LootUpgradePrice", 600);
    g.store().setFloat("LootMultiplier", 1.2f);
    g.load("Shop");
    g.world.runFrame();
    EXPECT_EQ(g.store().getFloat("LootMultiplier"), 1.2f);
    EXPECT_EQ(g.text("Canvas/Start/PowerAd/PowerLevelTextAd"), "LEVEL 4");
    EXPECT_EQ(g.text("Canvas/Start/LootInactive/LootLevelTextInactive"), "LEVEL 3");
    EXPECT_EQ(g.text("Canvas/Start/PowerInactive/PowerUpgradeCostInactive"), "1200");
    EXPECT_EQ(g.text("Canvas/Start/Loot/LootUpgradeCost"), "600");
}

// ---- Which button shows ----------------------------------------------------------------------

TEST(UpgradeButtons, EachModeOffersAdvertsAsItsRuleSays) {
    // Coins stay short of both prices; a purchase is handed exactly the price it needs.
    enum Step { Created, BuyPower, AdvertPower, BuyLoot, AdvertLoot };
    // Two adverts follow the power purchase, to tell an offer that stays from one that is used up
    // by its first reward.
    const std::vector<Step> steps = {Created, BuyPower, AdvertPower, AdvertPower, BuyLoot, AdvertLoot};
    // Each row lists the visible cards after each step. Mode 0 keeps offering the advert for the
    // kind last bought with coins. Mode 1, which applies without a remote value, withdraws the
    // offer once the reward is taken. Mode 2 offers both adverts throughout.
    const struct {
        const char* remote;
        std::vector<std::string> shown;
    } modes[] = {
        {R"({"UpgradeMode": 0})",
         {"PowerInactive LootInactive", "PowerAd LootInactive", "PowerAd LootInactive",
          "PowerAd LootInactive", "PowerInactive LootAd", "PowerInactive LootAd"}},
        {"{}",
         {"PowerInactive LootInactive", "PowerAd LootInactive", "PowerInactive LootInactive",
          "PowerInactive LootInactive", "PowerInactive LootAd", "PowerInactive LootInactive"}},
        {R"({"UpgradeMode": 2})",
         {"PowerAd LootAd", "PowerAd LootAd", "PowerAd LootAd", "PowerAd LootAd", "PowerAd LootAd",
          "PowerAd LootAd"}},
    };
    for (const auto& mode : modes) {
        // 100 coins are short of the starting price of 150, so neither buying card shows at the
        // first step.
        Shop s(100, mode.remote);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            switch (steps[i]) {
                case Created:
                    break;
                case BuyPower:
                    // Paying with exactly the price leaves 0 coins, so both upgrades are
                    // unaffordable again when the cards are checked.
                    s.g.store().setInt("Coin", s.stored("PowerUpgradePrice"));
                    s.shop().PowerUpgrade();
                    break;
                case AdvertPower:
                    s.shop().PowerUpgradeRewardedReward();
                    break;
                case BuyLoot:
                    s.g.store().setInt("Coin", s.stored("LootUpgradePrice"));
                    s.shop().LootUpgrade();
                    break;
                case AdvertLoot:
                    s.shop().LootUpgradeRewardedReward();
                    break;
            }
            EXPECT_EQ(s.showing(), mode.shown[i]) << mode.remote << ", step " << i;
        }
    }
}

TEST(UpgradeButtons, AnyOtherModeLeavesUnaffordableCardsAsTheSceneHasThem) {
    // No rule covers mode 3, so all three cards of each upgrade stay active, as the scene has
    // them.
    Shop s(100, R"({"UpgradeMode": 3})");
    EXPECT_EQ(s.showing(), "Power+PowerInactive+PowerAd Loot+LootInactive+LootAd");
    s.shop().PowerUpgradeRewardedReward();
    EXPECT_EQ(s.showing(), "Power+PowerInactive+PowerAd Loot+LootInactive+LootAd");

    // The advert reward has raised the power price to 300. Buying loot for 150 leaves 850 coins,
    // which covers 300 for either upgrade, so both buying cards show.
    s.g.store().setInt("Coin", 1000);
    s.shop().LootUpgrade();
    EXPECT_EQ(s.showing(), "Power Loot") << "affordable upgrades still show their buying card";
}

TEST(UpgradeButtons, AffordableUpgradesShowTheirBuyingCardInEveryMode) {
    for (const char* remote : {R"({"UpgradeMode": 0})", "{}", R"({"UpgradeMode": 2})"}) {
        // 150 coins equal the first price exactly, which already counts as affordable.
        Shop s(150, remote);
        EXPECT_EQ(s.showing(), "Power Loot") << remote;
    }
}

// ---- Upgrades and the rig --------------------------------------------------------------------

TEST(PowerUpgrades, RaiseTheStartPowerAndTheRunningRigEitherWay) {
    // Both ways give the same upgrade. The purchase takes the 150 coins and sets lastBought to 1;
    // the advert leaves both alone and counts one reward instead.
    const struct {
        bool advert;
        int coinsAfter, lastBought, rewards;
    } cases[] = {{false, 0, 1, 0}, {true, 150, 0, 1}};
    for (const auto& c : cases) {
        Shop s(150);
        c.advert ? s.shop().PowerUpgradeRewardedReward() : s.shop().PowerUpgrade();
        EXPECT_EQ(s.stored("StartPower"), 6) << "advert " << c.advert;
        // The running rig must gain the power at once, not merely the stored start value that a
        // later run would read.
        EXPECT_EQ(s.g.rig().currentPower, 6);
        EXPECT_EQ(s.g.text("Canvas/InGame/PowerText"), "6");
        EXPECT_EQ(s.stored("PowerLevel"), 2);
        EXPECT_EQ(s.stored("PowerUpgradePrice"), 300);
        EXPECT_EQ(s.label("Power/PowerLevelText"), "LEVEL 2");
        EXPECT_EQ(s.stored("Coin"), c.coinsAfter);
        EXPECT_EQ(s.shop().lastBought, c.lastBought);
        EXPECT_EQ(s.shop().powerRewardAmount, c.rewards);
        EXPECT_EQ(s.events("PowerUpgradeRwWatched").size(), c.advert ? 1u : 0u);
    }
}

TEST(PowerUpgrades, ThePowerLabelIsWrittenAsTheRigWritesIt) {
    // Unsigned, like the rig's own count; and also before the rig's first frame has bound it.
    const struct {
        // Starting from -3 the upgrade gives -2, yet the label reads 2, since the sign is not
        // written. At the top of the range one more would overflow, so the value has to stay.
        int startPower;
        bool firstFrame;
        const char* label;
        int power;
    } cases[] = {{-3, true, "2", -2},
                 {5, false, "6", 6},
                 // At the top of the int range the power stays there, as a gate leaves it.
                 {std::numeric_limits<int>::max(), true, "2147483647", std::numeric_limits<int>::max()}};
    for (const auto& c : cases) {
        GameWorld g;
        g.store().setInt("Coin", 150);
        g.store().setInt("StartPower", c.startPower);
        g.load("Shop");
        // Skipping this frame makes the upgrade happen before the rig has bound its label, and the
        // text must be right even then.
        if (c.firstFrame) g.world.runFrame();
        UpgradeManager::instance->PowerUpgrade();
        EXPECT_EQ(g.rig().currentPower, c.power);
        EXPECT_EQ(g.text("Canvas/InGame/PowerText"), c.label) << c.startPower;
    }
}

TEST(PowerUpgrades, OnlyACoinPurchasePlaysTheRigsFeedback) {
    for (const bool advert : {false, true}) {
        Shop s(150);
        s.g.world.runFor(0.7);  // the rig's first model has grown in
        ObjectPooler& pooler = *ObjectPooler::instance;
        // Remembers which effect is next in the pool. Using one changes the front of the queue, so
        // a different pointer later means that the effect was played.
        SceneObject* effect = pooler.queue("UpgradeEffect").front();
        Transform& model = s.g.object("Player/Stone").transform();

        advert ? s.shop().PowerUpgradeRewardedReward() : s.shop().PowerUpgrade();
        float peak = 0.0f;
        for (int frame = 0; frame < 20; ++frame) {
            s.g.world.runFrame();
            // Keeps the largest scale of the 20 frames, because the swell is over again by the
            // time the loop ends.
            peak = std::max(peak, model.localScale().x);
        }
        // The swell peaks at 1.2 times the model's size; an advert reward leaves it at 1
        // throughout.
        EXPECT_NEAR(peak, advert ? 1.0f : 1.2f, 1e-4f) << "advert " << advert;
        EXPECT_EQ(pooler.queue("UpgradeEffect").front() != effect, !advert) << "advert " << advert;
        EXPECT_EQ(model.localScale(), Vec3(1.0f));
    }
}

TEST(PowerUpgrades, TheFeedbackBelongsToTheShop) {
    // Disabling the shop lets the feedback finish; deactivating its object ends it mid-swell,
    // before the model is tweened back.
    const struct {
        bool deactivate;
        float scale;
    } cases[] = {{false, 1.0f}, {true, 1.2f}};
    for (const auto& c : cases) {
        Shop s(150);
        s.g.world.runFor(0.7);
        s.shop().PowerUpgrade();
        // Three frames put the interruption inside the swell, before the way back has started.
        s.g.world.runFrames(3);
        if (c.deactivate) {
            s.g.object("Shop").setActive(false);
        } else {
            s.shop().setEnabled(false);
        }
        s.g.world.runFor(0.6);
        // Without the way back the model stays at the 1.2 peak; a disabled shop still brings it
        // back to 1.
        EXPECT_NEAR(s.g.object("Player/Stone").transform().localScale().x, c.scale, 1e-4f)
            << "deactivated " << c.deactivate;
    }
}

TEST(LootUpgrades, FiveFromOneStoreTheFloatSumNotOneAndAHalf) {
    // Three bought, two paid by adverts: both add 0.1 in 32-bit floats.
    Shop s(100'000);
    for (int i = 0; i < 3; ++i) s.shop().LootUpgrade();
    for (int i = 0; i < 2; ++i) s.shop().LootUpgradeRewardedReward();
    const float multiplier = s.g.store().getFloat("LootMultiplier");
    // Adding 0.1f five times to 1.0f rounds at each step and ends at 1.50000012. The exact
    // comparison is deliberate: computing 1 + 5 * 0.1 in one go would give 1.5 and change stored
    // values.
    EXPECT_EQ(multiplier, 1.50000012f);
    EXPECT_NE(multiplier, 1.5f);
    EXPECT_EQ(s.stored("LootLevel"), 6);
    EXPECT_EQ(s.shop().lootRewardAmount, 2);
    // The two advert rewards came last, but lastBought still names the coin purchase before them.
    EXPECT_EQ(s.shop().lastBought, 2);
    EXPECT_EQ(s.events("LootUpgradeRwWatched").size(), 2u);
}

// ---- Backups ---------------------------------------------------------------------------------

TEST(UpgradeBackup, EveryUpgradeTakenBacksUpWhatItStoredAndARefusedPurchaseNothing) {
    // Each row names one key that the upgrade changes and the value the backup must hold, so a
    // backup taken before the writes fails. The refused purchase must leave no backup file at all.
    const struct {
        const char* upgrade;
        void (UpgradeManager::*take)();
        int coins;
        const char* key;
        int value;
    } upgrades[] = {
        {"power bought", &UpgradeManager::PowerUpgrade, 150, "StartPower", 6},
        {"loot bought", &UpgradeManager::LootUpgrade, 150, "Coin", 0},
        {"power by advert", &UpgradeManager::PowerUpgradeRewardedReward, 0, "PowerLevel", 2},
        {"loot by advert", &UpgradeManager::LootUpgradeRewardedReward, 0, "LootLevel", 2},
        {"power unaffordable", &UpgradeManager::PowerUpgrade, 149, "", 0},
    };
    for (const auto& u : upgrades) {
        test::TempDir dir;
        const std::filesystem::path backup = StoreDatabase::backupPath(dir / "store.db");
        // Puts the store into the temporary directory, so that there is a database file beside
        // which a backup can be looked for.
        GameWorld g("{}", 1, dir.path().string());
        g.store().setInt("Coin", u.coins);
        g.load("Shop");
        g.world.runFrame();
        ASSERT_NE(UpgradeManager::instance, nullptr);
        (UpgradeManager::instance->*u.take)();
        if (*u.key == '\0') {
            EXPECT_FALSE(std::filesystem::exists(backup)) << u.upgrade;
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(backup)) << u.upgrade;
        // A copy, so reading it cannot change it.
        std::filesystem::copy_file(backup, dir / "read.db");
        // The fallback of -1 keeps a missing key apart from a stored 0, which the loot purchase
        // expects for its coins.
        EXPECT_EQ(Store::open(dir / "read.db")->getInt(u.key, -1), u.value) << u.upgrade;
    }
}

TEST(UpgradeBackup, AnUpgradeReachesTheFileInOneCommit) {
    // A kill between the upgrade's writes and the payment would give the upgrade for nothing.
    const struct {
        // The first state is the one before the upgrade and the second the one after it. Any state
        // in between would mean that the writes were split over several commits. For purchases the
        // ledger entry of -150 has to arrive together with the new coin count.
        const char* upgrade;
        void (UpgradeManager::*take)();
        std::vector<std::string> keys;
        std::vector<std::string> states;
    } upgrades[] = {
        {"power bought",
         &UpgradeManager::PowerUpgrade,
         {"Coin", "StartPower", "PowerLevel", "PowerUpgradePrice", "ledger"},
         {"Coin=200 StartPower=5 PowerLevel=1 PowerUpgradePrice=150 ledger=-",
          "Coin=50 StartPower=6 PowerLevel=2 PowerUpgradePrice=300 ledger=-150"}},
        {"loot bought",
         &UpgradeManager::LootUpgrade,
         {"Coin", "LootLevel", "LootUpgradePrice", "ledger"},
         {"Coin=200 LootLevel=1 LootUpgradePrice=150 ledger=-",
          "Coin=50 LootLevel=2 LootUpgradePrice=300 ledger=-150"}},
        {"power by advert",
         &UpgradeManager::PowerUpgradeRewardedReward,
         {"StartPower", "PowerLevel", "PowerUpgradePrice"},
         {"StartPower=5 PowerLevel=1 PowerUpgradePrice=150",
          "StartPower=6 PowerLevel=2 PowerUpgradePrice=300"}},
    };
    for (const auto& u : upgrades) {
        test::TempDir dir;
        GameWorld g("{}", 1, dir.path().string());
        g.store().setInt("Coin", 200);
        g.load("Shop");
        g.world.runFrame();
        ASSERT_NE(UpgradeManager::instance, nullptr);
        // Created after the load and the first frame, so the commits of the shop's set-up are not
        // among the recorded states.
        test::CommitWatch watch(g.store(), dir / "store.db", u.keys);
        (UpgradeManager::instance->*u.take)();
        EXPECT_EQ(watch.states(), u.states) << u.upgrade;
    }
}

// Both paths are covered, a purchase for power and an advert for loot, because each one raises its
// counts by itself. The keys are set after the load, so the upgrades must read the store at the
// time they are taken.
TEST(UpgradeCounts, StayAtTheTopOfTheIntRange) {
    Shop s(300);
    for (const char* key : {"StartPower", "PowerLevel", "LootLevel"})
        s.g.store().setInt(key, std::numeric_limits<int>::max());
    s.shop().PowerUpgrade();
    s.shop().LootUpgradeRewardedReward();
    for (const char* key : {"StartPower", "PowerLevel", "LootLevel"})
        EXPECT_EQ(s.stored(key), std::numeric_limits<int>::max()) << key;
}

// ---- Advert buttons --------------------------------------------------------------------------

TEST(AdvertButtons, StoreTheirRewardKindAndReportThePressWithTheLevel) {
    // The reward kind tells which upgrade the advert pays for: 1 for power and 0 for loot.
    const struct {
        void (UpgradeManager::*press)();
        int kind;
        const char* event;
    } buttons[] = {{&UpgradeManager::PowerUpgradeRewardedButton, 1, "PowerUpgradeRwButton"},
                   {&UpgradeManager::LootUpgradeRewardedButton, 0, "LootUpgradeRwButton"}};
    for (const auto& b : buttons) {
        GameWorld g;
        // The event carries the game level from the store, not the level of the upgrade. With 7
        // the two cannot be confused, as a fresh upgrade level is 1.
        g.store().setInt("Level", 7);
        g.load("Shop");
        g.world.runFrame();
        ASSERT_NE(AdManager::Instance, nullptr);
        // Neither button uses 5, so the press itself must have written the value that is checked.
        // Starting from 0 would hide a loot button that writes nothing.
        AdManager::Instance->reward = 5;
        (UpgradeManager::instance->*b.press)();
        EXPECT_EQ(AdManager::Instance->reward, b.kind) << b.event;
        std::vector<int> levels;
        for (const EventOutbox::Event& e : g.world.outbox().byService("analytics"))
            if (e.name == b.event) levels.push_back(e.params.at("level").get<int>());
        EXPECT_EQ(levels, std::vector<int>{7}) << b.event;
    }
}

// ---- Missing pieces --------------------------------------------------------------------------

TEST(UpgradeManagerAlone, WorksTheStoreAndSaysOnceWhatIsMissing) {
    // Created before the world, so that lines logged while the scene loads are counted too.
    log::Capture logs;
    GameWorld g;
    g.store().setInt("Coin", 2000);
    g.load("BareShop");
    // The second round repeats every call, so a warning that is not limited to once would be
    // counted twice.
    for (int round = 0; round < 2; ++round) {
        g.world.runFrame();
        UpgradeManager& shop = *UpgradeManager::instance;
        shop.PowerUpgrade();
        shop.LootUpgrade();
        shop.PowerUpgradeRewardedButton();
        shop.LootUpgradeRewardedButton();
        shop.PowerUpgradeRewardedReward();
        shop.LootUpgradeRewardedReward();
    }
    // Gives work that runs over several frames, such as the purchase feedback, time to finish or
    // to log something.
    g.world.runFrames(30);
    // In each round a purchase and an advert both double the price: 150 is paid, the price goes to
    // 300 and 600, then 600 is paid. Each kind costs 750, which leaves 500, and four upgrades take
    // the level from 1 to 5.
    EXPECT_EQ(g.store().getInt("Coin"), 2000 - 2 * 150 - 2 * 600);
    EXPECT_EQ(g.store().getInt("PowerLevel"), 5);
    EXPECT_EQ(g.store().getInt("LootLevel"), 5);
    for (const char* missing : {"no level controller", "no rig", "no ad controller", "a button of the shop"})
        EXPECT_EQ(logs.countContaining(missing), 1) << missing << "\n"
                                                    << ::testing::PrintToString(logs.lines());
    int buttonEvents = 0;
    for (const EventOutbox::Event& e : g.world.outbox().byService("analytics"))
        buttonEvents += e.name == "PowerUpgradeRwButton" || e.name == "LootUpgradeRwButton";
    // Two buttons pressed in each of two rounds make four events.
    EXPECT_EQ(buttonEvents, 4) << "the presses are reported without an ad controller";
}

}  // namespace
}  // namespace ys
