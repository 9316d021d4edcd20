#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "app/ScriptedRun.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/Store.h"
#include "support/TempDir.h"

namespace ys::app {
namespace {

using Json = nlohmann::json;

/// A first start from the loading screen: Level1 won through every good gate and claimed plainly,
/// then Level2 won the same way and claimed five-fold through a rewarded advert that is watched
/// to the end. tests/fixtures/cli/boot_two_wins.jsonl is the two levels' good-gates scripts,
/// shifted to where each level starts (0.25 s after the loading screen, and 35.6 s after the
/// first claim's coins land), with the claims' taps.
struct BootTwoWins {
    BootTwoWins() {
        CommonOptions common;
        common.dataDir = dir.path();
        common.seed = 1;
        RunOptions options;
        options.scene = "Giris";
        options.input = std::string(YEARSHOT_FIXTURES) + "/cli/boot_two_wins.jsonl";
        options.watch = {
            "scene",     "store:Level", "store:LevelPref", "store:LevelNames", "store:yuklenenLevel",
            "store:Coin"};
        options.until = 72.0;
        std::ostringstream out;
        std::ostringstream errors;
        code = runScripted(common, options, out, errors);
        err = errors.str();
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);)
            if (!line.empty() && line.front() == '{') printed.push_back(line);
    }

    /// Every event in the outbox of `service`, as "name params".
    [[nodiscard]] std::vector<std::string> events(std::string_view service) const {
        auto store = Store::open(dir / "store.db");
        EventOutbox outbox(*store);
        std::vector<std::string> found;
        for (const EventOutbox::Event& e : outbox.byService(service))
            found.push_back(e.name + " " + e.params.dump());
        return found;
    }

    /// The services the outbox heard from, once each.
    [[nodiscard]] std::set<std::string> services() const {
        auto store = Store::open(dir / "store.db");
        std::set<std::string> found;
        for (const EventOutbox::Event& e : EventOutbox(*store).all()) found.insert(e.service);
        return found;
    }

    test::TempDir dir;
    int code = 0;
    std::string err;
    std::vector<std::string> printed;
};

TEST(BootTwoWins, TheStoreFollowsTheLoopFromTheLoadingScreenThroughAPlainAndAFiveFoldClaim) {
    const BootTwoWins run;
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> expected = {
        R"({"t":0.0,"path":"scene","value":"Giris"})",
        R"({"t":0.0,"path":"store:Level","value":null})",
        R"({"t":0.0,"path":"store:LevelPref","value":null})",
        R"({"t":0.0,"path":"store:LevelNames","value":null})",
        R"({"t":0.0,"path":"store:yuklenenLevel","value":null})",
        R"({"t":0.0,"path":"store:Coin","value":null})",
        // A first start: the loading screen names Level1 and opens it.
        R"({"t":0.0167,"path":"store:yuklenenLevel","value":"Level1"})",
        R"({"t":0.25,"path":"scene","value":"Level1"})",
        R"({"t":0.25,"path":"store:Level","value":1})",
        R"({"t":0.25,"path":"store:LevelPref","value":1})",
        // The win raises the level and the scene number ("Level" + 1 is Level1 again).
        R"({"t":26.7667,"path":"store:Level","value":2})",
        R"({"t":26.7667,"path":"store:LevelNames","value":1})",
        // The plain claim pays the reward and moves on to the catalogue's second level, which
        // loads once the coins have landed.
        R"({"t":33.2667,"path":"store:LevelPref","value":2})",
        R"({"t":33.2667,"path":"store:Coin","value":336})",
        R"({"t":35.6,"path":"scene","value":"Level2"})",
        R"({"t":35.6,"path":"store:yuklenenLevel","value":"Level2"})",
        // Its win stores "Level" + 2, the name it already holds.
        R"({"t":63.45,"path":"store:Level","value":3})",
        R"({"t":63.45,"path":"store:LevelNames","value":2})",
        // The five-fold claim: the advert finishes a frame after the tap and pays five times this
        // win's reward of 112, with no plain reward on top.
        R"({"t":66.9667,"path":"store:LevelPref","value":3})",
        R"({"t":66.9667,"path":"store:Coin","value":896})",
        R"({"t":69.3333,"path":"scene","value":"Level3"})",
        R"({"t":69.3333,"path":"store:yuklenenLevel","value":"Level3"})",
    };
    EXPECT_EQ(run.printed, expected);
}

TEST(BootTwoWins, TheOutsideServicesHearTheSessionInOrder) {
    const BootTwoWins run;
    ASSERT_EQ(run.code, 0) << run.err;

    EXPECT_EQ(run.events("analytics"), (std::vector<std::string>{
                                           R"(BannerLoadCalled {"level":1})",
                                           R"(levelStarted {"level":1})",
                                           R"(levelCompleted {"level":1})",
                                           R"(levelStarted {"level":2})",
                                           R"(levelCompleted {"level":2})",
                                           // The second win is more than 30 s after the ad
                                           // controller was made: the interstitial shows.
                                           R"(InterShowed {"level":2})",
                                           R"(MutlipleCoinRwButton {"level":2})",
                                       }));
    EXPECT_EQ(
        run.events("attribution"),
        (std::vector<std::string>{
            R"(start {"appToken":"k7wd2hx5rf0b","settings":{"allowSuppressLogLevel":true,"environment":"production","logLevel":"suppress"}})"}));

    std::vector<std::string> ads;
    for (const std::string& e : run.events("ads"))
        if (!e.starts_with("initialise ")) ads.push_back(e.substr(0, e.find(' ')));
    EXPECT_EQ(ads, (std::vector<std::string>{"initialised", "showBanner", "impression", "showInterstitial",
                                             "impression", "interstitialShown", "showRewarded", "impression",
                                             "rewardedResult"}));

    // Started once from the loading screen; every impression becomes two revenue events.
    std::vector<std::string> crash;
    for (const std::string& e : run.events("crash")) crash.push_back(e.substr(0, e.find(' ')));
    EXPECT_EQ(crash, (std::vector<std::string>{
                         "checkAndFixDependencies", "dependenciesChecked", "setAnalyticsCollectionEnabled",
                         "useDefaultApp", "ad_impression", "custom_ad_impression", "ad_impression",
                         "custom_ad_impression", "ad_impression", "custom_ad_impression"}));

    // `yearshot events --service` refuses names it does not know: it must know these.
    for (const std::string& service : run.services())
        EXPECT_NE(std::find(std::begin(kOutboxServices), std::end(kOutboxServices), service),
                  std::end(kOutboxServices))
            << service;
}

}  // namespace
}  // namespace ys::app
