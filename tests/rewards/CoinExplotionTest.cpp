#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "rewards/CoinExplotion.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

int hapticTicks(World& world) {
    int n = 0;
    for (const auto& e : world.outbox().byService("haptics")) n += e.name == "medium" ? 1 : 0;
    return n;
}

/// The fixture level with a coin burst of three scatter spots, won with a reward of 7.
struct Won {
    Won() {
        g.store().setFloat("LootMultiplier", 1.0f);
        g.store().setInt("Coin", 100);
        g.load("Coins");
        g.rig().finalManKilled = 7;
        // The rig's first frame shows its gun with a tick of its own.
        g.world.runFrame();
    }
    [[nodiscard]] CoinExplotion& burst() const {
        EXPECT_NE(CoinExplotion::Instance, nullptr);
        return *CoinExplotion::Instance;
    }
    void framesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) g.world.runFrame();
        ASSERT_TRUE(done());
    }
    [[nodiscard]] std::string counter() const { return g.text("Canvas/Start/Coincount"); }

    GameWorld g;
};

TEST(CoinBurst, TheClaimPaysOnceAndBurstsAroundItsOwnCoin) {
    struct Case {
        const char* what;
        bool multi;
        bool giveMoney;
        Vec3 origin;
        int coins;
    };
    const Case cases[] = {
        {"plain claim", false, true, {5, 5, 0}, 107},
        {"five-fold claim, paid by the advert", true, false, {-5, 5, 0}, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Won w;
        w.g.level().multi = k.multi;
        w.g.level().nextLevel(k.giveMoney);
        // Taps on either claim while the coins fly pay nothing and choose nothing.
        w.g.level().nextLevel(true);
        w.g.level().MultipleCoin();
        w.g.world.runFrame();
        w.g.level().nextLevel(true);
        EXPECT_EQ(w.g.store().getInt("Coin"), k.coins);
        EXPECT_EQ(w.g.store().getInt("LevelPref"), 2);
        EXPECT_TRUE(w.g.world.outbox().byService("analytics").empty() ||
                    w.g.world.outbox().byService("analytics").back().name != "customEvent");

        CoinExplotion& b = w.burst();
        ASSERT_EQ(b.moneyList.size(), 3u);
        EXPECT_EQ(b.startPos->position(), k.origin);
        // The scatter pattern keeps its shape around the new start.
        EXPECT_EQ(b.dagilma[0]->position(), k.origin + Vec3(1, 0, 0));
        EXPECT_EQ(b.dagilma[2]->position(), k.origin + Vec3(0, 2, 0));
        EXPECT_EQ(b.moneyList[0]->transform().parent(), b.startPos);
    }
}

TEST(CoinBurst, ASecondBurstRequestChangesNothing) {
    Won w;
    CoinExplotion& b = w.burst();
    b.AddMoneyExplotion(w.g.level()._coinTransform);
    b.AddMoneyExplotion(w.g.level()._multiCoinTransform);
    b.AddMoneyExplotion();
    w.g.key(Key::N);
    EXPECT_EQ(b.moneyList.size(), 3u);
    EXPECT_EQ(b.startPos->position(), Vec3(5, 5, 0));
}

TEST(CoinBurst, CoinsScatterThenFlyOneByOneAndTheNextLevelFollowsTheLast) {
    Won w;
    const int ticksBefore = hapticTicks(w.g.world);
    w.g.level().nextLevel(true);
    CoinExplotion& b = w.burst();
    SceneObject* first = b.moneyList[0];
    SceneObject* last = b.moneyList[2];

    // Mid-scatter the coins are on their way out, the counter still shows the old total.
    w.g.world.runFrame();
    w.g.world.runFrame();
    EXPECT_GT(glm::length(first->transform().position() - Vec3(5, 5, 0)), 0.0f);
    EXPECT_LT(glm::length(first->transform().position() - Vec3(5, 5, 0)), 1.0f);

    w.framesUntil([&] { return b.dagilanSayi == 3; });
    EXPECT_EQ(first->transform().position(), Vec3(6, 5, 0));
    // Frames at 60 per second from the landing of the slowest coin.
    int frame = 0;
    const auto until = [&](int target) {
        for (; frame < target; ++frame) w.g.world.runFrame();
    };

    // The first coin waits 0.4 s on its spot, the last 0.16 s more.
    until(21);  // 0.35 s
    EXPECT_EQ(first->transform().position(), Vec3(6, 5, 0));
    until(27);  // 0.45 s: the first is in flight
    EXPECT_NE(first->transform().position(), Vec3(6, 5, 0));
    EXPECT_NE(first->transform().position(), Vec3(10, 20, 0));
    EXPECT_EQ(last->transform().position(), Vec3(5, 7, 0));
    EXPECT_EQ(w.counter(), "100");

    // 0.4 + 0.16 + 0.3 = 0.86 s: the last arrives; until then the counter waits.
    until(50);  // 0.83 s
    EXPECT_EQ(b.cikanSayi, 2);
    EXPECT_EQ(hapticTicks(w.g.world) - ticksBefore, 2);
    EXPECT_EQ(w.counter(), "100");
    until(53);  // 0.88 s
    EXPECT_EQ(b.cikanSayi, 3);
    EXPECT_EQ(hapticTicks(w.g.world) - ticksBefore, 3);
    EXPECT_EQ(w.counter(), "107");
    for (SceneObject* money : b.moneyList) EXPECT_EQ(money, nullptr);

    // 0.4 + 0.24 + 0.8 = 1.44 s: the next level is loaded.
    until(85);  // 1.42 s
    EXPECT_EQ(w.g.world.scenes().activeSceneName(), "Coins");
    until(88);  // 1.47 s
    EXPECT_EQ(w.g.world.scenes().activeSceneName(), "Doors");
    EXPECT_EQ(w.g.store().getString("yuklenenLevel"), "Doors");
}

TEST(CoinBurst, ABurstWithoutCoinsLoadsTheNextLevelAtOnceWithOneLine) {
    Won w;
    w.burst().dagilma.clear();
    log::Capture log;
    w.g.level().nextLevel(true);
    EXPECT_EQ(w.g.store().getInt("Coin"), 107);
    EXPECT_EQ(w.g.world.scenes().activeSceneName(), "Doors");
    EXPECT_EQ(log.countContaining("CoinExplotion"), 1);
}

}  // namespace
}  // namespace ys
