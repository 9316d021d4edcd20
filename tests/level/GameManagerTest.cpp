/*
 * Plays the fixture level through set-up, start, progress, win, fail and quit, and checks what
 * each step leaves in the labels, the screens, the store and the event outbox. A test first stores
 * the progress it needs, then loads the level, starts it, sets the rig's finish values and ends
 * the level; the order matters because loading reads the store and the end reads the rig. Won
 * packs these steps up to the moment before the end. The reward arithmetic is tested directly
 * through static functions, and the backup and commit tests keep the store in a temporary folder
 * so they can look at its file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/Store.h"
#include "platform/ui/UiImage.h"
#include "support/CommitWatch.h"
#include "support/GameWorld.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using test::GameWorld;

// Keeps the outbox's order and its repeats, so a comparison with a list checks the sequence and
// the number of events as well as the names.
std::vector<std::string> eventNames(World& world, std::string_view service) {
    std::vector<std::string> names;
    for (const auto& e : world.outbox().byService(service)) names.push_back(e.name);
    return names;
}

// ---- Set-up ---------------------------------------------------------------------------------

TEST(GameManagerSetUp, EmptyStoreShowsTheFirstLevelAndRepairsTheProgress) {
    GameWorld g;
    g.load();
    g.world.runFrame();

    // The five labels count on from the current level. With nothing stored that is level 1, so
    // label and index agree here; the next test tells them apart.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(g.text("Canvas/Start/Levelname" + std::to_string(i)), std::to_string(i));
    EXPECT_EQ(g.text("Canvas/InGame/Progress/LevelBarLevelTextLeft"), "1");
    EXPECT_EQ(g.text("Canvas/InGame/Progress/LevelBarLevelTextRight"), "2");
    EXPECT_EQ(g.text("Canvas/Start/Coincount"), "0");
    EXPECT_EQ(g.text("Canvas/InGame/PowerText"), "5");
    // Showing defaults is not enough: they must also be written back, so that later readers of the
    // store find a level, a position and a power.
    EXPECT_EQ(g.store().getInt("Level"), 1);
    EXPECT_EQ(g.store().getInt("LevelPref"), 1);
    EXPECT_EQ(g.store().getInt("StartPower"), 5);
    EXPECT_EQ(g.world.targetFrameRate(), 60);
}

TEST(GameManagerSetUp, StoredProgressFillsTheLabelsAndHidesEveryScreenButTheStart) {
    GameWorld g;
    g.store().setInt("Level", 7);
    g.store().setInt("LevelPref", 3);
    g.store().setInt("Coin", 1234);
    g.load();

    // Label i shows level + i - 1, so level 7 gives 7 to 11, and the right end of the progress bar
    // shows the level after the current one.
    EXPECT_EQ(g.text("Canvas/Start/Levelname1"), "7");
    EXPECT_EQ(g.text("Canvas/Start/Levelname5"), "11");
    EXPECT_EQ(g.text("Canvas/InGame/Progress/LevelBarLevelTextRight"), "8");
    EXPECT_EQ(g.text("Canvas/Start/Coincount"), "1234");
    // A position that is already stored must survive the repair that an empty store gets.
    EXPECT_EQ(g.store().getInt("LevelPref"), 3);
    EXPECT_TRUE(g.object("Canvas/Start").activeSelf());
    EXPECT_FALSE(g.object("Canvas/InGame").activeSelf());
    EXPECT_FALSE(g.object("Canvas/Win").activeSelf());
    EXPECT_FALSE(g.object("Canvas/Fail").activeSelf());
    // The claim button is both inactive and scaled to nothing, because it later appears by growing
    // from zero.
    EXPECT_FALSE(g.object("Canvas/Win/Claim").activeSelf());
    EXPECT_EQ(g.object("Canvas/Win/Claim").transform().localScale(), Vec3(0.0f));
    EXPECT_EQ(g.level().final, &g.object("Finish"));
}

TEST(GameManagerSetUp, SocialSdkIsStartedAndActivatedAgainOnResume) {
    GameWorld g;
    g.load();
    EXPECT_EQ(eventNames(g.world, "social"), (std::vector<std::string>{"initialize", "activateApp"}));
    // Pausing and resuming together add one activateApp, and initialize is not sent again.
    g.world.appPaused(true);
    g.world.appPaused(false);
    EXPECT_EQ(eventNames(g.world, "social"),
              (std::vector<std::string>{"initialize", "activateApp", "activateApp"}));
}

// ---- Start ----------------------------------------------------------------------------------

TEST(GameManagerStart, TapStartsTheRunAndReportsTheLevel) {
    GameWorld g;
    g.store().setInt("Level", 4);
    g.load();
    // The tap is due in the next frame. The second frame also shows that the level is reported
    // once, not once per frame.
    g.input->tap(When::nextFrame(), GameWorld::screen({0.5f, 0.5f}));
    g.world.runFrames(2);

    EXPECT_TRUE(g.level().started);
    EXPECT_TRUE(g.object("Canvas/InGame").activeSelf());
    EXPECT_FALSE(g.object("Canvas/Start").activeSelf());
    const auto events = g.world.outbox().byService("analytics");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "levelStarted");
    EXPECT_EQ(events[0].params["level"], 4);
}

TEST(GameManagerStart, DoesNothingWhileTheLevelCannotStart) {
    GameWorld g;
    g.load();
    // startGame is called directly, so the refusal has to come from the level itself and not from
    // the input.
    g.level().canStart = false;
    g.level().startGame();
    g.world.runFrame();

    EXPECT_FALSE(g.level().started);
    EXPECT_TRUE(g.object("Canvas/Start").activeSelf());
    EXPECT_FALSE(g.object("Canvas/InGame").activeSelf());
    EXPECT_TRUE(g.world.outbox().byService("analytics").empty());
}

TEST(GameManagerProgress, BarFollowsTheRigTowardTheFinish) {
    GameWorld g;
    g.load();
    g.world.runFrame();
    auto* fill = g.object("Canvas/InGame/Progress/Fill").getComponent<UiImage>();
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f);

    // A quarter of the bar at z = 25 fits a run of 100 units from the start to the finish.
    g.rig().transform().setPosition(Vec3(0.0f, 0.0f, 25.0f));
    g.world.runFrame();
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);
}

// ---- Reward ---------------------------------------------------------------------------------

struct RewardCase {
    // The gun number counts by whole tens and the kills count singly; xAmount scales the tens, and
    // loot and remote scale the sum.
    int gunNumber, killed;
    float xAmount, loot, remote;
    int reward;
};

TEST(LevelReward, FormulaInFloatArithmetic) {
    // The reward is the absolute value of (killed + gunNumber / 10 x xAmount) x loot x remote,
    // with an integer division and the fraction dropped. The first case gives 5 + 3 x 1.5 = 9.5
    // and pays 9; the second gives (4 + 0) x 1.5 = 6.
    const RewardCase cases[] = {
        {37, 5, 1.5f, 1.0f, 1.0f, 9},      // q = 3, v = 9.5
        {9, 4, 2.0f, 1.5f, 1.0f, 6},       // below 10 the multiplier term vanishes
        {-25, 0, 1.0f, 1.0f, 1.0f, 2},     // q truncates toward zero: -2
        {0, -20, 1.0f, 1.0f, 1.0f, 20},    // a negative product pays its absolute value
        {150, 10, 3.0f, 1.1f, 2.0f, 121},  // (10 + 45) x 1.1 x 2 = 121.00001 in floats
        {37, 5, 1.5f, 0.0f, 1.0f, 0},      // no loot multiplier stored: nothing
    };
    for (const RewardCase& c : cases)
        EXPECT_EQ(GameManager::levelReward(c.gunNumber, c.killed, c.xAmount, c.loot, c.remote), c.reward)
            << c.gunNumber << " " << c.killed << " " << c.xAmount;
}

TEST(LevelReward, ValuesBeyondTheIntegerRangeAreBounded) {
    const int most = std::numeric_limits<int>::max();
    // Converting a float outside the range of int is undefined in C++, so the limits must be
    // applied before the conversion. NaN compares false with everything and needs its own answer,
    // 0.
    EXPECT_EQ(GameManager::levelReward(0, 1, 1.0f, 1e30f, 1.0f), most);
    EXPECT_EQ(GameManager::levelReward(0, 1, 1.0f, std::nanf(""), 1.0f), 0);
    // The float below 2^31 still fits an int and is paid as it is; float(INT_MAX) is 2^31.
    EXPECT_EQ(GameManager::levelReward(0, 2147483520, 1.0f, 1.0f, 1.0f), 2147483520);
    EXPECT_EQ(GameManager::levelReward(0, most, 1.0f, 1.0f, 1.0f), most);
}

TEST(LevelReward, TheFiveFoldRewardAndEveryPaymentStopAtIntMax) {
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    const struct {
        int reward, fiveFold;
    } fiveFolds[] = {{0, 0}, {9, 45}, {429496729, 2147483645}, {429496730, most}, {most, most}};
    // 5 x 429496729 = 2147483645 still fits, two below the largest int. One coin more gives
    // 2147483650, which does not.
    for (const auto& c : fiveFolds) EXPECT_EQ(GameManager::fiveFoldReward(c.reward), c.fiveFold) << c.reward;
    const struct {
        int coins, amount, after;
    } payments[] = {
        {100, 9, 109}, {most - 5, 9, most}, {most, most, most}, {-20, 5, -15}, {least, -1, least},
    };
    // The sum is bounded at both ends of int, but a negative balance is not lifted to zero: -20 +
    // 5 stays -15.
    for (const auto& c : payments)
        EXPECT_EQ(GameManager::coinsAfter(c.coins, c.amount), c.after) << c.coins << " + " << c.amount;
}

// ---- Win ------------------------------------------------------------------------------------

/// A scene played up to the moment of a win, with the rig's finish values set.
struct Won {
    GameWorld g;
    // The store is filled before the load, which reads it, and the rig's values are set after the
    // start. With them the reward is 9, five-fold 45. LevelNames and Coin are left unset and count
    // as 0.
    explicit Won(int level = 1, std::string_view remote = "{}", std::string dataDir = {})
        : g(remote, 1, std::move(dataDir)) {
        g.store().setInt("Level", level);
        g.store().setFloat("LootMultiplier", 1.0f);
        g.load();
        g.start();
        g.rig().finalGunNumber = 37;
        g.rig().finalManKilled = 5;
        g.rig().xAmount = 1.5f;
    }
    // Runs no frame, so a test sees what winGame does at once, apart from what its timers do
    // later.
    void win() { g.level().winGame(); }
};

TEST(GameManagerWin, ShowsTheRewardAndAdvancesTheLevel) {
    Won w(3);
    w.win();

    EXPECT_FALSE(w.g.level().started);
    // The large text is the five-fold offer, 5 x 9, and the button carries the plain reward.
    EXPECT_EQ(w.g.text("Canvas/Win/Rewardtext"), "45");
    EXPECT_EQ(w.g.text("Canvas/Win/Claim/ClaimText"), "9");
    EXPECT_FALSE(w.g.object("Canvas/InGame").activeSelf());
    EXPECT_EQ(w.g.store().getInt("Level"), 4);
    // LevelNames was never stored, so it counts from 0 to 1, and the scene name follows that
    // number rather than the level, which is now 4.
    EXPECT_EQ(w.g.store().getInt("LevelNames"), 1);
    EXPECT_EQ(w.g.store().getString("yuklenenLevel"), "Level1");
    const auto events = w.g.world.outbox().byService("analytics");
    // The first event is the levelStarted of the start. The second must carry level 3, the one
    // played, although the store already says 4.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "levelCompleted");
    EXPECT_EQ(events[1].params["level"], 3);
}

TEST(GameManagerWin, AHugeRewardShowsItsFiveFoldStoppedAtIntMaxAndItsClaimsStopThere) {
    Won w(3);
    w.g.rig().finalGunNumber = 0;
    // Five times this is 2,500,000,000, beyond int, while the plain reward still fits and is shown
    // in full.
    w.g.rig().finalManKilled = 500'000'000;
    w.win();
    EXPECT_EQ(w.g.text("Canvas/Win/Rewardtext"), "2147483647");
    EXPECT_EQ(w.g.text("Canvas/Win/Claim/ClaimText"), "500000000");

    // 2,000,000,000 + 500,000,000 would overflow, so the claim fills the balance up to the largest
    // int.
    w.g.store().setInt("Coin", 2'000'000'000);
    w.g.level().nextLevel(true);
    EXPECT_EQ(w.g.store().getInt("Coin"), std::numeric_limits<int>::max());
}

TEST(GameManagerWin, TheCoinKeyStopsTheBalanceAtIntMax) {
    Won w(3);
    w.win();
    // The key pays the plain claim of 9 and another 500, more than the 100 of room left here.
    w.g.store().setInt("Coin", std::numeric_limits<int>::max() - 100);
    w.g.key(Key::V);
    EXPECT_EQ(w.g.store().getInt("Coin"), std::numeric_limits<int>::max());
}

TEST(GameManagerWin, MilestoneTokensAreSentWhenTheNewLevelIsATenth) {
    // levelBefore is the level being won, so 9 stands for reaching 10. Reaching 60 has no token,
    // and neither has 11 or 5.
    const struct {
        int levelBefore;
        const char* token;
    } cases[] = {{9, "t2kqzw"},  {10, nullptr},  {19, "hy4nfe"}, {29, "pz8cre"},
                 {39, "w3jutb"}, {49, "e6rmsk"}, {59, nullptr},  {4, nullptr}};
    for (const auto& c : cases) {
        Won w(c.levelBefore);
        w.win();
        std::vector<std::string> tokens;
        for (const auto& e : w.g.world.outbox().byService("attribution"))
            if (e.name == "trackEvent") tokens.push_back(e.params["token"]);
        // The whole list is compared, so a token sent twice or beside another fails too.
        EXPECT_EQ(tokens, c.token ? std::vector<std::string>{c.token} : std::vector<std::string>{})
            << "winning level " << c.levelBefore;
    }
}

TEST(GameManagerWin, SceneNumberWrapsToARandomLevelFrom3To18) {
    // Enough draws under each seed that every level of the range comes up, so a range that is
    // one too wide at either end or one too narrow fails.
    std::set<int> expected;
    for (int level = 3; level <= 18; ++level) expected.insert(level);
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        GameWorld g("{}", seed);
        g.load();
        g.start();
        std::set<int> seen;
        for (int draw = 0; draw < 200; ++draw) {
            // 19 is the smallest stored number that wraps. It is put back before each draw,
            // because the win overwrites it with the level drawn.
            g.store().setInt("LevelNames", 19);
            g.level().winGame();
            const int next = g.store().getInt("LevelNames");
            ASSERT_GE(next, 3) << "seed " << seed << ", draw " << draw;
            ASSERT_LE(next, 18) << "seed " << seed << ", draw " << draw;
            ASSERT_EQ(g.store().getString("yuklenenLevel"), "Level" + std::to_string(next));
            seen.insert(next);
        }
        // A given level of the 16 is missed by all 200 draws with a chance of (15/16)^200, about
        // 2.5 in a million. The seeds are fixed, so a run repeats exactly.
        EXPECT_EQ(seen, expected) << "seed " << seed;
    }
}

TEST(GameManagerWin, SceneNumberBelowTheWrapJustCountsOn) {
    // The number stored before the win decides, not the one after it: 18 still counts on to 19,
    // and only the win after that draws at random.
    const struct { int stored, next; } cases[] = {{0, 1}, {1, 2}, {17, 18}, {18, 19}};
    for (const auto& c : cases) {
        GameWorld g;
        g.store().setInt("LevelNames", c.stored);
        g.load();
        g.start();
        g.level().winGame();
        EXPECT_EQ(g.store().getInt("LevelNames"), c.next) << "from " << c.stored;
        EXPECT_EQ(g.store().getString("yuklenenLevel"), "Level" + std::to_string(c.next));
    }
}

TEST(GameManagerWin, WinScreenPopsAfterOneSecondAndThePlainClaimTwoSecondsLater) {
    Won w;
    w.win();  // in frame 1 after the start frame
    const std::int64_t winFrame = w.g.world.frameCount();
    SceneObject& screen = w.g.object("Canvas/Win");
    SceneObject& claim = w.g.object("Canvas/Win/Claim");

    // Takes an absolute frame number, so the calls must go forward in time and each wait is
    // counted from the win, not from the previous check.
    const auto runTo = [&](std::int64_t frame) {
        w.g.world.runFrames(static_cast<int>(frame - w.g.world.frameCount()));
    };
    // At 60 frames a second the screen is due at frame 60. Frame 59 shows that it is not early,
    // and at 60 it is active but still scaled to zero.
    runTo(winFrame + 59);
    EXPECT_FALSE(screen.activeSelf());
    runTo(winFrame + 60);
    EXPECT_TRUE(screen.activeSelf());
    EXPECT_EQ(screen.transform().localScale(), Vec3(0.0f));
    // Half-way through the 0.2 s pop: three quarters grown under the default OutQuad.
    runTo(winFrame + 66);
    // OutQuad at half time is 1 - (1 - 0.5)^2 = 0.75. The pop of 0.2 s takes 12 frames, so frame
    // 66 is its middle and frame 72 its end.
    EXPECT_NEAR(screen.transform().localScale().x, 0.75f, 1e-4f);
    runTo(winFrame + 72);
    EXPECT_EQ(screen.transform().localScale(), Vec3(1.0f));

    // The claim is due three seconds after the win, 180 frames, which is two seconds after the
    // screen, and grows over 12 frames in the same way.
    runTo(winFrame + 179);
    EXPECT_FALSE(claim.activeSelf());
    runTo(winFrame + 180);
    EXPECT_TRUE(claim.activeSelf());
    runTo(winFrame + 186);
    EXPECT_NEAR(claim.transform().localScale().x, 0.75f, 1e-4f);
    runTo(winFrame + 192);
    EXPECT_EQ(claim.transform().localScale(), Vec3(1.0f));
}

TEST(GameManagerWin, AScreenAlreadyShownIsNotPoppedAgainNorItsClaim) {
    Won w;
    SceneObject& screen = w.g.object("Canvas/Win");
    screen.setActive(true);
    // A scale the pop would not leave behind, so any animation of the screen would show.
    screen.transform().setLocalScale(Vec3(0.7f));
    w.win();
    // 3.5 seconds is past the claim's appearance at 3 s and its pop of 0.2 s, so a late one would
    // be seen.
    w.g.world.runFor(3.5);

    EXPECT_EQ(screen.transform().localScale(), Vec3(0.7f));
    EXPECT_FALSE(w.g.object("Canvas/Win/Claim").activeSelf());
}

TEST(GameManagerWin, InterstitialAskedAfterTheFirstLevelSaysOnceThatNoAdControllerExists) {
    // The win alone must ask: the five-fold claim reports the same missing ad controller, so it
    // is pressed only after the win has been checked.
    const struct {
        int level;
        const char* remote;
        bool asks;
    } cases[] = {
        {1, "{}", true},
        {4, "{}", true},
        {1, R"({"FirstInterLevel": 2})", false},
        {2, R"({"FirstInterLevel": 2})", true},
        {5, R"({"InterBeforeUI": false})", false},
    };
    // Each case has its own log capture and world, and each must log the message anew, so the
    // memory of having said it may not outlive a world.
    for (const auto& c : cases) {
        log::Capture logs;
        Won w(c.level, c.remote);
        w.win();
        EXPECT_EQ(logs.countContaining("no ad controller"), c.asks ? 1 : 0)
            << "winning level " << c.level << " with " << c.remote;
        // Where the win asked, the message is already out and the claim must stay silent. Where it
        // did not, the claim is the first to ask and says it. Either way the total is one.
        w.g.level().MultipleCoin();
        EXPECT_EQ(logs.countContaining("no ad controller"), 1) << "said once, whoever asks";
    }
}

TEST(GameManagerWin, RetryKeyReloadsTheLevelWithTheLevelStillRaised) {
    Won w(6);
    w.win();
    // Long enough for the win screen to be up, which is the state the retry key is pressed in.
    w.g.world.runFor(1.5);
    w.g.key(Key::R);
    w.g.world.runFrame();

    EXPECT_FALSE(w.g.level().started);
    EXPECT_TRUE(w.g.object("Canvas/Start").activeSelf());
    // The reload starts from the store, which the win has already raised from 6 to 7, so retrying
    // does not play level 6 again.
    EXPECT_EQ(w.g.text("Canvas/Start/Levelname1"), "7");
    EXPECT_EQ(w.g.store().getInt("Level"), 7);
}

TEST(GameManagerWin, FiveFoldClaimReportsTheLevelJustWon) {
    Won w(5);
    w.win();
    w.g.level().MultipleCoin();
    // The store says 6 by now, so the level reported has to be the one remembered from the win.
    // The press is reported even though this level has no ad controller.
    const auto events = w.g.world.outbox().byService("analytics");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "MutlipleCoinRwButton");
    EXPECT_EQ(events.back().params["level"], 5);
}

// ---- Fail and quit --------------------------------------------------------------------------

TEST(GameManagerFail, ReportsAndShowsTheFailScreenWithoutStoringAnything) {
    Won w(8);
    // A copy of the whole store, so that a write to any key on failure would be noticed, not just
    // one to the level.
    const auto before = w.g.store().all();
    w.g.level().failGame();

    EXPECT_FALSE(w.g.level().started);
    EXPECT_FALSE(w.g.object("Canvas/InGame").activeSelf());
    EXPECT_EQ(eventNames(w.g.world, "analytics").back(), "levelFailed");
    EXPECT_EQ(w.g.world.outbox().byService("analytics").back().params["level"], 8);
    EXPECT_EQ(w.g.store().all(), before);
    w.g.world.runFor(1.0);
    EXPECT_TRUE(w.g.object("Canvas/Fail").activeSelf());
}

// ---- Backups --------------------------------------------------------------------------------

TEST(GameManagerBackup, EveryLevelEndBacksUpWhatItStored) {
    const struct {
        // Each moment names one key whose value tells whether the backup was taken after the
        // writes: a backup made too early in the win would still hold level 3 instead of 4. The
        // fail changes nothing, so its 3 shows that a backup is made all the same.
        const char* moment;
        void (*end)(GameManager&);
        const char* key;
        int value;
    } moments[] = {
        {"win", [](GameManager& level) { level.winGame(); }, "Level", 4},
        {"fail", [](GameManager& level) { level.failGame(); }, "Level", 3},
        {"plain claim",
         [](GameManager& level) {
             level.winGame();
             level.nextLevel(true);
         },
         "Coin", 9},
    };
    for (const auto& m : moments) {
        // A folder of its own for each moment, or the backup of the one before would already be
        // there.
        test::TempDir dir;
        const std::filesystem::path backup = StoreDatabase::backupPath(dir / "store.db");
        Won w(3, "{}", dir.path().string());
        GameWorld& g = w.g;
        ASSERT_FALSE(std::filesystem::exists(backup)) << m.moment << ": no backup before the level ends";

        m.end(g.level());
        ASSERT_TRUE(std::filesystem::exists(backup)) << m.moment;
        // A copy, so reading it cannot change it.
        std::filesystem::copy_file(backup, dir / "read.db");
        // The default of -1 is no expected value, so a key missing from the backup cannot pass for
        // a stored one.
        EXPECT_EQ(Store::open(dir / "read.db")->getInt(m.key, -1), m.value) << m.moment;
    }
}

TEST(GameManagerBackup, ALevelEndReachesTheFileInOneCommit) {
    // A kill between two of a level end's writes would leave the level ahead of its scene name,
    // or a claim's coins without the next level (paid again at the next start).
    const struct {
        const char* moment;
        void (*end)(GameManager&);
        // The watched keys after each commit that changed them, oldest first, beginning with the
        // state before the level end. A half-written level end would show as an extra entry.
        std::vector<std::string> states;
    } moments[] = {
        {"win",
         [](GameManager& level) { level.winGame(); },
         {"Level=3 LevelNames=2 yuklenenLevel=Level2 Coin=4 LevelPref=1",
          "Level=4 LevelNames=3 yuklenenLevel=Level3 Coin=4 LevelPref=1"}},
        // The next scene's name is written when it loads, a moment of its own.
        {"plain claim",
         [](GameManager& level) { level.nextLevel(true); },
         {"Level=3 LevelNames=2 yuklenenLevel=Level2 Coin=4 LevelPref=1",
          "Level=3 LevelNames=2 yuklenenLevel=Level2 Coin=13 LevelPref=3",
          "Level=3 LevelNames=2 yuklenenLevel=Run Coin=13 LevelPref=3"}},
    };
    for (const auto& m : moments) {
        test::TempDir dir;
        Won w(3, "{}", dir.path().string());
        GameWorld& g = w.g;
        // Written before the watch begins, so they belong to its first state. The claim is taken
        // without a win here and still pays 9, from 4 to 13, while LevelPref becomes LevelNames +
        // 1 = 3.
        g.store().setInt("LevelNames", 2);
        g.store().setString("yuklenenLevel", "Level2");
        g.store().setInt("Coin", 4);

        test::CommitWatch watch(g.store(), dir / "store.db",
                                {"Level", "LevelNames", "yuklenenLevel", "Coin", "LevelPref"});
        m.end(g.level());
        EXPECT_EQ(watch.states(), m.states) << m.moment;
    }
}

TEST(GameManagerQuit, QuittingOnlyWritesFirstOpened) {
    GameWorld g;
    g.load();
    // Lets the load and the first frame finish their own writes, such as the repaired progress, so
    // that the snapshot below differs from the final store by the quit alone.
    g.world.runFrame();
    auto expected = g.store().all();
    expected.push_back({"FirstOpened", "int", "0"});
    // The store lists its entries by key, so the added one has to be sorted into place before the
    // lists can be compared.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.key < b.key; });

    g.world.appQuit();
    EXPECT_EQ(g.store().all(), expected);
}

}  // namespace
}  // namespace ys
