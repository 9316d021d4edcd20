/*
 * Drives the ad controller in a simulated world and checks when adverts show, what a rewarded
 * advert pays, how the no-advert notice moves and how the loading screen comes and goes. The usual
 * path is to set up the store and the local network, load a scene, make a request and run a frame
 * so that the answer arrives. Results are then read from the event outbox, the player's store and
 * the log. Interstitials and rewarded adverts share one countdown: it holds interstitials back
 * until it runs out, and a finished or skipped rewarded advert restarts it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "boot/LoadingCanvas.h"
#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Adverts.h"
#include "platform/services/BuildSettings.h"
#include "platform/ui/UiImage.h"
#include "rewards/CoinExplotion.h"
#include "services/AdManager.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

/// The fixture level whose level controller makes the ad controller from its template, with a
/// coin burst and the no-advert notice at rest. The local network answers in the next frame.
struct Ads {
    GameWorld g;
    // Network settings and stored values go in before load(), so they are in place when the scene
    // makes the controller. The tests lean on these numbers: the banner event carries level 4,
    // coin checks start from 100, and seven kills at a LootMultiplier of 1 pay seven coins.
    explicit Ads(std::string_view remote = "{}", const LocalAdSettings& network = {}) : g(remote) {
        LocalAdNetwork::of(g.world).setSettings(network);
        g.store().setInt("Level", 4);
        g.store().setInt("Coin", 100);
        g.store().setFloat("LootMultiplier", 1.0f);
        g.load("Adverts");
    }
    /// The service's initialised notification arrives.
    void ready() { g.world.runFrame(); }
    // Looks the controller up afresh at each call. gtest's ASSERT macros need a function returning
    // void, so a missing controller is recorded with EXPECT and then thrown, there being nothing
    // to return a reference to.
    [[nodiscard]] AdManager& ad() const {
        EXPECT_NE(AdManager::Instance, nullptr);
        if (AdManager::Instance == nullptr) throw test::MissingInScene("no ad controller");
        return *AdManager::Instance;
    }
    [[nodiscard]] Transform& notice() const { return g.object("Canvas/NoAd").transform(); }
    [[nodiscard]] int count(std::string_view service, std::string_view name) const {
        int n = 0;
        for (const auto& e : g.world.outbox().byService(service)) n += e.name == name ? 1 : 0;
        return n;
    }
    // Returns the "level" parameter of each matching event in outbox order, so that one comparison
    // checks both how many were sent and for which level. An empty result means none was sent.
    [[nodiscard]] std::vector<nlohmann::json> analytics(std::string_view name) const {
        std::vector<nlohmann::json> levels;
        for (const auto& e : g.world.outbox().byService("analytics"))
            if (e.name == name) levels.push_back(e.params["level"]);
        return levels;
    }
    // Asking and showing are separate events: "showInterstitial" is the request to the service,
    // "interstitialShown" the advert itself.
    [[nodiscard]] int interstitialsShown() const { return count("ads", "interstitialShown"); }
    // Replaces the network's settings as a whole: whatever is not set here, such as
    // interstitialFill, goes back to its default. With `fill` false the network has no rewarded
    // advert to give, and a request ends in the notice.
    void setOutcome(RewardedResult outcome, bool fill = true) {
        LocalAdSettings settings;
        settings.outcome = outcome;
        settings.rewardedFill = fill;
        LocalAdNetwork::of(g.world).setSettings(settings);
    }
};

// ---- Set-up ---------------------------------------------------------------------------------

TEST(AdManagerSetUp, HandsTheBuildsUnitIdsToTheServiceAndSaysWhichIsMissing) {
    // Captured from before the load, because the line about the missing id is written while the
    // scene comes up.
    log::Capture logs;
    GameWorld g;
    BuildSettings::install(g.world, {{"ads",
                                      {{"units",
                                        {{"rewarded", "0123456789abcdef0123456789abcdef"},
                                         {"banner", "fedcba9876543210fedcba9876543210"}}}}}});
    g.load("Adverts");
    const auto events = g.world.outbox().byService("ads");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().name, "initialise");
    EXPECT_EQ(events.front().params["rewarded"], nlohmann::json({"0123456789abcdef0123456789abcdef"}));
    EXPECT_EQ(events.front().params["banner"], nlohmann::json({"fedcba9876543210fedcba9876543210"}));
    // A configured unit reaches the service as a list of one id, a missing one as an empty list
    // rather than an absent key.
    EXPECT_EQ(events.front().params["interstitial"], nlohmann::json::array());
    EXPECT_EQ(logs.countContaining("ad unit id"), 1);
    EXPECT_EQ(logs.countContaining("/ads/units/interstitial"), 1);
}

// A missing value and 0 both give 30, while a negative one is taken as it stands. So 0 does not
// switch the waiting off; a negative interval does.
TEST(AdManagerSetUp, TheIntervalComesFromInterSaniyeWithZeroMeaningThirty) {
    const struct {
        const char* remote;
        float interval;
    } cases[] = {
        {"{}", 30.0f},
        {R"({"InterSaniye": 0})", 30.0f},
        {R"({"InterSaniye": 12})", 12.0f},
        {R"({"InterSaniye": -5})", -5.0f},
    };
    for (const auto& c : cases) {
        Ads a(c.remote);
        EXPECT_EQ(a.ad().reklamInterval, c.interval) << c.remote;
        EXPECT_EQ(a.ad().adCounter, c.interval) << c.remote;
        EXPECT_FALSE(a.ad().canShowAds) << "not before the service says it is ready";
    }
}

// At 60 frames a second, 2 s less 60 frames leaves 1, and 120 more frames leave -1. The scene load
// in between shows that the same controller goes on counting.
TEST(AdManagerCountdown, FallsByTheFrameTimeAcrossSceneLoads) {
    Ads a(R"({"InterSaniye": 2})");
    a.g.world.runFrames(60);
    EXPECT_NEAR(a.ad().adCounter, 1.0f, 1e-4f);
    ASSERT_TRUE(a.g.world.scenes().loadScene("Run"));
    a.g.world.runFrames(120);
    EXPECT_NEAR(a.ad().adCounter, -1.0f, 1e-4f) << "it keeps falling below zero";
}

// ---- Banner ---------------------------------------------------------------------------------

TEST(AdManagerBanner, TheReadyServiceLoadsTheBannerBehindAFrameKeptAcrossLoads) {
    const struct {
        const char* remote;
        bool banner;
    } cases[] = {{"{}", true}, {R"({"BannerOn": false})", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        Ads a(c.remote);
        // Puts the countdown past its end, so the interstitial asked for below can show without a
        // wait of 30 s.
        a.ad().adCounter = -1.0f;
        EXPECT_EQ(a.g.world.find("BannerFrame"), nullptr) << "not before the service is ready";
        a.ready();
        EXPECT_TRUE(a.ad().canShowAds);
        EXPECT_EQ(a.count("ads", "showBanner"), c.banner ? 1 : 0);
        EXPECT_EQ(a.analytics("BannerLoadCalled"),
                  c.banner ? std::vector<nlohmann::json>{4} : std::vector<nlohmann::json>{});
        ASSERT_TRUE(a.g.world.scenes().loadScene("Run"));
        EXPECT_EQ(a.g.world.find("BannerFrame") != nullptr, c.banner) << "the frame outlives the level";

        // Adverts work either way.
        a.ad().CallInterstital();
        a.ad().multiCoin = 45;
        a.ad().CallRewarded(2);
        a.g.world.runFrame();
        // One frame answers both requests. With the banner switched off they still succeed, so
        // that setting governs the banner alone.
        EXPECT_EQ(a.interstitialsShown(), 1);
        EXPECT_EQ(a.count("ads", "rewardedResult"), 1);
    }
}

// ---- Interstitials --------------------------------------------------------------------------

TEST(AdManagerInterstitial, NoneInTheFirstThirtySecondsThenAtMostOneEveryThirty) {
    Ads a;
    a.ready();
    // ready() has already run one frame, hence the minus one: 1795 frames are 29.92 s and leave
    // about 0.08 s on the countdown.
    a.g.world.runFrames(1795 - 1);  // 29.92 s after the controller was made
    a.ad().CallInterstital();
    a.g.world.runFrame();
    EXPECT_EQ(a.interstitialsShown(), 0) << "the countdown has not run out";
    EXPECT_EQ(a.count("ads", "showInterstitial"), 0) << "not even asked";

    a.g.world.runFrames(10);  // 30.08 s
    a.ad().CallInterstital();
    a.g.world.runFrame();
    EXPECT_EQ(a.interstitialsShown(), 1);
    // The interstitial's event carries one less than the stored level 4, unlike the banner's
    // event, which carries the 4 itself.
    EXPECT_EQ(a.analytics("InterShowed"), std::vector<nlohmann::json>{3}) << "the level just won";
    // Showing the advert put the countdown back to 30, and one frame's time has gone from it
    // since.
    EXPECT_NEAR(a.ad().adCounter, 30.0f - 1.0f / 60.0f, 1e-3f);

    a.g.world.runFor(10.0);
    a.ad().CallInterstital();
    a.g.world.runFrame();
    EXPECT_EQ(a.interstitialsShown(), 1) << "10 s later the countdown runs again";
}

// Each restart sets the countdown to -1, which is already below zero, so the next request is never
// held back.
TEST(AdManagerInterstitial, ANegativeIntervalLetsEveryRequestShow) {
    Ads a(R"({"InterSaniye": -1})");
    a.ready();
    for (int i = 0; i < 3; ++i) {
        a.ad().CallInterstital();
        a.g.world.runFrame();
    }
    EXPECT_EQ(a.interstitialsShown(), 3);
}

TEST(AdManagerInterstitial, DroppedSilentlyWhenNotReadyOrNothingIsLoaded) {
    LocalAdSettings empty;
    empty.interstitialFill = false;
    // The first case has adverts but no ready service, the second a ready service with nothing
    // loaded. The interval of -1 rules the countdown out as the reason for the silence.
    for (const bool initialised : {false, true}) {
        Ads a(R"({"InterSaniye": -1})", initialised ? empty : LocalAdSettings{});
        if (initialised) a.ready();
        a.ad().CallInterstital();
        a.g.world.runFrame();
        EXPECT_EQ(a.interstitialsShown(), 0);
        EXPECT_TRUE(a.analytics("InterShowed").empty());
        EXPECT_EQ(a.notice().localScale(), Vec3(0.0f)) << "no notice for an interstitial";
        EXPECT_LT(a.ad().adCounter, 0.0f) << "the countdown is not restarted";
    }
}

// ---- Rewarded adverts -----------------------------------------------------------------------

TEST(AdManagerRewarded, TheResultRestartsTheCountdownUnlessTheAdvertFailed) {
    const struct {
        RewardedResult outcome;
        const char* line;
        bool restarts;
    } cases[] = {
        {RewardedResult::Finished, "EditorFinished", true},
        {RewardedResult::Skipped, "EditorSkipped", true},
        {RewardedResult::Failed, "Fail ad", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        log::Capture logs;
        Ads a;
        a.ready();
        a.setOutcome(c.outcome);
        // The countdown starts run out, so the interstitial asked for 10 s after the result tells
        // the cases apart. A restart to 30 leaves about 20 s and blocks it; after a failure the
        // countdown is still below zero and it shows.
        a.ad().adCounter = -1.0f;
        a.ad().CallRewarded(7);
        a.g.world.runFrame();
        EXPECT_EQ(logs.count(c.line), 1);
        a.g.world.runFor(10.0);
        a.ad().CallInterstital();
        a.g.world.runFrame();
        EXPECT_EQ(a.interstitialsShown(), c.restarts ? 0 : 1);
        EXPECT_EQ(a.g.store().getInt("Coin"), 100) << "kind 7 pays nothing";
        EXPECT_EQ(a.ad().reward, 7);
    }
}

TEST(AdManagerRewarded, AFailedAdvertPopsTheNotice) {
    Ads a;
    a.ready();
    a.setOutcome(RewardedResult::Failed);
    a.ad().CallRewarded(2);
    a.g.world.runFrame();  // the result arrives and the notice starts growing
    a.g.world.runFrames(6);
    // Six frames are a tenth of a second, by when the notice has grown to about three quarters.
    EXPECT_GT(a.notice().localScale().x, 0.5f);
    EXPECT_EQ(a.g.store().getInt("Coin"), 100);
}

TEST(AdManagerRewarded, AFinishedAdvertOfAnUnknownKindPaysNothingAndSaysOnlyThatItFinished) {
    log::Capture logs;
    Ads a;
    a.ready();
    a.ad().multiCoin = 45;
    a.ad().CallRewarded(5);
    // The snapshot and the cleared log come after the request, so the checks below see only what
    // the result's own frame does.
    const auto before = a.g.store().all();
    logs.clear();
    a.g.world.runFrame();
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"EditorFinished"});
    EXPECT_EQ(a.g.store().all(), before);
    EXPECT_FALSE(a.g.level().multi);
    EXPECT_FALSE(a.g.level().claimed());
}

TEST(AdManagerRewarded, AnUnknownResultSaysSoAndChangesNothing) {
    log::Capture logs;
    Ads a;
    a.ready();
    a.ad().adCounter = -1.0f;
    a.ad().reward = 2;
    // Calls the callback directly with a value that is none of the three results tested above.
    // Kind 2 would pay and a restart would lift the countdown, so either would be seen. No frame
    // runs, which is why -1 can be compared exactly.
    a.ad().RewardedAdResultCallback(static_cast<RewardedResult>(9));
    EXPECT_EQ(logs.count("No ad rewarded"), 1);
    EXPECT_EQ(a.ad().adCounter, -1.0f);
    EXPECT_EQ(a.g.store().getInt("Coin"), 100);
}

TEST(AdManagerRewarded, AFinishedFiveFoldClaimPaysItsCoinsAndGoesOnWithoutThePlainReward) {
    Ads a;
    a.ready();
    a.g.rig().finalManKilled = 7;  // a plain reward of 7, which must not be paid on top
    a.ad().multiCoin = 45;
    a.ad().CallRewarded(2);
    EXPECT_EQ(a.g.store().getInt("Coin"), 100) << "nothing before the advert has ended";
    a.g.world.runFrame();

    // 100 + 45 = 145; with the plain reward on top it would be 152.
    EXPECT_EQ(a.g.store().getInt("Coin"), 145);
    EXPECT_TRUE(a.g.level().multi);
    EXPECT_TRUE(a.g.level().claimed());
    EXPECT_EQ(a.g.store().getInt("LevelPref"), 2) << "the next level is chosen";
    ASSERT_NE(CoinExplotion::Instance, nullptr);
    EXPECT_EQ(CoinExplotion::Instance->startPos->position(), Vec3(-5, 5, 0)) << "from the five-fold claim";
}

TEST(AdManagerRewarded, AFinishedFiveFoldClaimStopsTheBalanceAtIntMax) {
    Ads a;
    a.ready();
    // Leaves room for 10 coins where 45 are due, so a plain addition would overflow by 35.
    a.g.store().setInt("Coin", std::numeric_limits<int>::max() - 10);
    a.ad().multiCoin = 45;
    a.ad().CallRewarded(2);
    a.g.world.runFrame();
    EXPECT_EQ(a.g.store().getInt("Coin"), std::numeric_limits<int>::max());
}

TEST(AdManagerRewarded, AFiveFoldAdvertEndingAfterThePlainClaimPaysNothing) {
    log::Capture logs;
    Ads a;
    a.ready();
    a.g.rig().finalManKilled = 7;
    a.ad().multiCoin = 35;
    a.ad().CallRewarded(2);
    // The claim has to fall between the request and the next frame, which delivers the advert's
    // result. The level is then already claimed, so the late result adds nothing to 100 + 7 and
    // only logs a line.
    a.g.level().nextLevel(true);  // the plain claim, taken while the advert plays
    a.g.world.runFrame();

    EXPECT_EQ(a.g.store().getInt("Coin"), 107) << "the plain reward alone";
    EXPECT_FALSE(a.g.level().multi);
    EXPECT_EQ(a.g.store().getInt("LevelPref"), 2) << "the level advances once";
    EXPECT_EQ(logs.countContaining("already claimed"), 1);
}

// The controller holds one `reward` field: each request overwrites it, and it is read when a
// result arrives. The second request shows no advert but still stores 2, so the first advert's
// result pays the 45 coins.
TEST(AdManagerRewarded, TheKindStoredLastIsPaidEvenWhenOnlyTheNoticeCouldShow) {
    Ads a;
    a.ready();
    a.ad().multiCoin = 45;
    a.ad().CallRewarded(5);  // shown: it ends in the next frame
    a.setOutcome(RewardedResult::Finished, false);
    a.ad().CallRewarded(2);  // none left: only the notice
    EXPECT_EQ(a.ad().reward, 2);
    EXPECT_EQ(a.count("ads", "showRewarded"), 1);
    a.g.world.runFrame();
    EXPECT_EQ(a.g.store().getInt("Coin"), 145) << "the advert of kind 5 paid kind 2";
}

// ready() is left out on purpose. The kind is stored even though the service is never asked for an
// advert.
TEST(AdManagerRewarded, BeforeTheServiceIsReadyEveryRequestShowsTheNotice) {
    Ads a;
    a.ad().CallRewarded(1);
    EXPECT_EQ(a.ad().reward, 1);
    EXPECT_EQ(a.count("ads", "showRewarded"), 0);
    a.g.world.runFrames(6);
    EXPECT_GT(a.notice().localScale().x, 0.5f);
}

TEST(AdManagerRewarded, AnUpgradeWithNoShopInTheSceneIsSkippedWithOneLine) {
    log::Capture logs;
    Ads a;
    a.ready();
    // Kinds 0 and 1 both need the shop. The three adverts finish normally, yet the missing shop is
    // logged once, not once per advert or per kind.
    for (const int kind : {0, 1, 0}) {
        a.ad().CallRewarded(kind);
        a.g.world.runFrame();
    }
    EXPECT_EQ(logs.count("EditorFinished"), 3);
    EXPECT_EQ(logs.countContaining("no upgrade shop"), 1);
    EXPECT_EQ(a.g.store().getInt("Coin"), 100);
}

// ---- No-advert notice -----------------------------------------------------------------------

TEST(AdManagerNotice, GrowsAndRisesThenShrinksAwayAfterSixTenths) {
    Ads a;
    // Moved away from rest first, so the zero position below proves that starting the animation
    // resets it.
    a.notice().setLocalPosition(Vec3(50.0f, -80.0f, 0.0f));
    a.g.key(Key::X);  // restarted in that frame's every-frame step; tweens move from the next
    EXPECT_EQ(a.notice().localPosition(), Vec3(0.0f));
    // A tenth of a second in, with the default OutQuad: three quarters grown, five ninths risen.
    a.g.world.runFrames(6);
    // OutQuad covers 1 - (1 - t)² of the way. Growing takes 0.2 s, so t = 1/2 gives 0.75; rising
    // takes 0.3 s, so t = 1/3 gives 5/9 of 300, about 166.7.
    EXPECT_NEAR(a.notice().localScale().x, 0.75f, 1e-4f);
    EXPECT_NEAR(a.notice().localPosition().y, 300.0f * 5.0f / 9.0f, 1e-2f);
    a.g.world.runFrames(12);
    EXPECT_EQ(a.notice().localScale(), Vec3(1.0f));
    EXPECT_EQ(a.notice().localPosition(), Vec3(0.0f, 300.0f, 0.0f));
    a.g.world.runFrames(18);  // 0.6 s: the shrink starts
    EXPECT_EQ(a.notice().localScale(), Vec3(1.0f));
    a.g.world.runFrames(6);
    EXPECT_EQ(a.notice().localScale(), Vec3(0.0f));
}

TEST(AdManagerNotice, XPressedAgainStartsTheOneAnimationOver) {
    Ads a;
    a.g.key(Key::X);
    a.g.world.runFrames(20);
    ASSERT_EQ(a.notice().localPosition().y, 300.0f);
    a.g.key(Key::X);
    EXPECT_EQ(a.notice().localPosition(), Vec3(0.0f)) << "back to the start";
    EXPECT_EQ(a.notice().localScale(), Vec3(0.0f));
    // Where the first run would have shrunk it (0.6 s after its start), it is still growing.
    a.g.world.runFrames(16);
    // This is 37 frames after the first press, just past the 36 at which that run would begin to
    // shrink, but only 16 after the second.
    EXPECT_EQ(a.notice().localScale(), Vec3(1.0f));
    a.g.world.runFrames(6);
    EXPECT_EQ(a.notice().localScale(), Vec3(1.0f)) << "the first run's shrink never came";
    // Brings the second run to 42 frames: its shrink starts at 36 and is over within six more.
    a.g.world.runFrames(20);
    EXPECT_EQ(a.notice().localScale(), Vec3(0.0f));
}

TEST(AdManagerNotice, ALevelWithoutANoticeIsSaidOnce) {
    log::Capture logs;
    Ads a;
    // The key is pressed twice with no notice to move: the controller must cope with the null
    // pointer and log the gap only the first time.
    a.g.level().noAd = nullptr;
    a.g.key(Key::X);
    a.g.key(Key::X);
    EXPECT_EQ(logs.countContaining("noAd"), 1);
}

TEST(AdManagerNotice, ALevelLeftDuringTheNoticeIsNotReached) {
    Ads a;
    a.g.key(Key::X);
    ASSERT_TRUE(a.g.world.scenes().loadScene("Run"));
    a.g.world.runFrames(35);
    // Counted one frame before the shrink is due. Tweens may end in that frame, so the count may
    // fall, but a new one would raise it.
    const std::size_t tweens = a.g.world.tweens().activeCount();
    a.g.world.runFrame();  // 0.6 s: the shrink would reach the old level's object
    EXPECT_LE(a.g.world.tweens().activeCount(), tweens) << "no tween on a notice that has gone";
}

// ---- Scene change ---------------------------------------------------------------------------

TEST(AdManagerLoadScene, TheLoadingScreenGoesAtNineTenthsAndItsBarEndsFull) {
    log::Capture logs;
    Ads a;
    // One root object a frame spreads the load over several frames; otherwise there might be no
    // part-way progress to see.
    a.g.world.scenes().setAsyncRootsPerFrame(1);
    a.ad().startSequence(a.ad().LoadSceneAsyncly(0));  // "Run"
    a.g.world.runFrames(29);
    EXPECT_EQ(a.g.world.find("LoadingScreen"), nullptr) << "half a second first";
    a.g.world.runFrame();
    SceneObject* screen = a.g.world.find("LoadingScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(logs.count("LoadingCoroutineStarted"), 1);
    // `screen` and `fill` are still read after "Run" has become active, so the loading screen has
    // to outlive the level it was made in.
    UiImage* fill = screen->getComponent<LoadingCanvas>()->fillImage;
    ASSERT_NE(fill, nullptr);

    // Part-way: the bar shows the progress and the screen is up.
    a.g.world.runFrames(2);
    EXPECT_GT(fill->fillAmount, 0.0f);
    EXPECT_LT(fill->fillAmount, 0.9f);
    EXPECT_TRUE(screen->activeSelf());

    // The limit of 60 frames keeps a load that never ends from hanging the test; the ASSERT after
    // the loop then reports it.
    for (int i = 0; i < 60 && a.g.world.scenes().activeSceneName() != "Run"; ++i) {
        a.g.world.runFrame();
        // The scene is checked again because the frame just run may have switched levels. While
        // the old level is still active, a bar at 0.9 or more must go with a hidden screen.
        if (a.g.world.scenes().activeSceneName() != "Run" && fill->fillAmount >= 0.9f) {
            EXPECT_FALSE(screen->activeSelf()) << "hidden before the new level shows";
        }
    }
    ASSERT_EQ(a.g.world.scenes().activeSceneName(), "Run");
    a.g.world.runFrames(2);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(fill->fillAmount, 1.0f);
    // The line is written at least three times in a single load, so it cannot be used to count
    // scene changes.
    EXPECT_GT(logs.count("LoadingCoroutineFinished"), 2);
    EXPECT_NE(AdManager::Instance, nullptr);
}

}  // namespace
}  // namespace ys
