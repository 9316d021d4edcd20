/*
 * Drives the local advert network of a World through its cycle: settings, initialise, a request to
 * show something, then a frame step in which the answers arrive. Tests compare two views of this,
 * namely what callbacks and listeners heard and which "ads" events the outbox recorded, in order.
 * The fixture takes a network past initialisation and remembers how many events that produced, so
 * later checks see only what the test itself caused. Other tests settle whether code or remote
 * settings win, how listeners are removed, and whether impressions reported from a second thread
 * all arrive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/EventOutbox.h"
#include "platform/data/RemoteSettings.h"
#include "platform/services/Adverts.h"
#include "platform/world/World.h"
#include "support/RecordedEvents.h"

namespace ys {
namespace {

using Json = nlohmann::json;

using test::Recorded;

std::vector<Recorded> adEvents(World& world) {
    return test::recordedBy(world, "ads");
}

const AdUnits kUnits{{"rewarded-unit"}, {"banner-unit"}, {"interstitial-unit"}};

// The kind fills both the unit name and the format, and the remaining fields are fixed. Tests
// compare the whole object, so a field added, dropped or renamed in the recorded event makes them
// fail.
Json impressionJson(std::string_view kind, std::string_view unit, Json revenue) {
    return {{"adUnitId", unit},   {"network", "Local"}, {"adUnitName", kind},  {"adFormat", kind},
            {"revenue", revenue}, {"currency", "USD"},  {"precision", "exact"}};
}

/// A network initialised with `settings`, its start-up lines cleared from view by `skip`.
struct Fixture {
    World world;
    // Refers to the network belonging to `world`, so `world` must stay declared above it.
    LocalAdNetwork& ads = LocalAdNetwork::of(world);
    std::size_t skip = 0;

    explicit Fixture(const LocalAdSettings& settings = {}) {
        // The order matters: settings go in before initialisation, the frame completes it, and
        // only then are the events counted, so that the "initialised" line is skipped too.
        ads.setSettings(settings);
        ads.initialise(kUnits, {});
        world.runFrame();
        skip = adEvents(world).size();
    }
    // Relies on the recorded list only growing, with the first `skip` entries still being the
    // start-up ones.
    std::vector<Recorded> newEvents() {
        std::vector<Recorded> all = adEvents(world);
        return {all.begin() + static_cast<std::ptrdiff_t>(skip), all.end()};
    }
};

TEST(LocalAdNetwork, InitialisesInTheNextFrameAndNothingIsReadyBefore) {
    World world;
    LocalAdNetwork& ads = LocalAdNetwork::of(world);
    EXPECT_EQ(&LocalAdNetwork::of(world), &ads) << "one network per World";
    int heard = 0;
    ads.initialise(kUnits, [&] { ++heard; });

    EXPECT_FALSE(ads.initialised());
    EXPECT_FALSE(ads.interstitialReady()) << "filled but not initialised";
    EXPECT_FALSE(ads.rewardedAvailable()) << "filled but not initialised";
    ads.showBanner();
    EXPECT_FALSE(ads.bannerShowing()) << "a banner asked for before initialisation stays away";
    EXPECT_EQ(heard, 0) << "the notification never comes from inside the call";

    world.runFrame();
    EXPECT_TRUE(ads.initialised());
    EXPECT_TRUE(ads.interstitialReady());
    EXPECT_TRUE(ads.rewardedAvailable());
    EXPECT_EQ(heard, 1);
    world.runFrames(3);
    EXPECT_EQ(heard, 1) << "heard once";

    // The refused banner request sits between the other two events because initialise() is
    // recorded at once, while "initialised" waits for the frame.
    const std::vector<Recorded> expected = {
        {"initialise",
         {{"rewarded", {"rewarded-unit"}},
          {"banner", {"banner-unit"}},
          {"interstitial", {"interstitial-unit"}}}},
        {"showBanner", {{"shown", false}}},
        {"initialised", Json::object()},
    };
    EXPECT_EQ(adEvents(world), expected);
}

TEST(LocalAdNetwork, FillDecidesWhichKindsAreAvailable) {
    struct Case {
        const char* what;
        bool interstitial, rewarded, banner;
    };
    const Case cases[] = {
        {"every kind filled", true, true, true}, {"no interstitial", false, true, true},
        {"no rewarded", true, false, true},      {"no banner", true, true, false},
        {"nothing", false, false, false},
    };
    for (const Case& c : cases) {
        LocalAdSettings settings;
        settings.interstitialFill = c.interstitial;
        settings.rewardedFill = c.rewarded;
        settings.bannerFill = c.banner;
        // A new world and network for this row, so no banner or setting carries over from the row
        // before.
        Fixture f(settings);
        EXPECT_EQ(f.ads.interstitialReady(), c.interstitial) << c.what;
        EXPECT_EQ(f.ads.rewardedAvailable(), c.rewarded) << c.what;
        // The banner's fill is judged by its effect: it either shows at once, with no frame in
        // between, or stays away.
        f.ads.showBanner();
        EXPECT_EQ(f.ads.bannerShowing(), c.banner) << c.what;
    }
}

TEST(LocalAdNetwork, AShownRewardedAdvertEndsWithTheSetOutcomeInTheNextFrame) {
    struct Case {
        const char* what;
        bool fill;
        RewardedResult outcome;
        // Kept apart from `outcome` because the two differ in the last row: with no fill, a set
        // Finished is heard as Failed.
        RewardedResult heard;
        bool impression;
    };
    const Case cases[] = {
        {"finished", true, RewardedResult::Finished, RewardedResult::Finished, true},
        {"skipped: seen, so an impression", true, RewardedResult::Skipped, RewardedResult::Skipped, true},
        {"failed: never seen", true, RewardedResult::Failed, RewardedResult::Failed, false},
        {"no fill fails whatever the outcome", false, RewardedResult::Finished, RewardedResult::Failed,
         false},
    };
    for (const Case& c : cases) {
        LocalAdSettings settings;
        settings.rewardedFill = c.fill;
        settings.outcome = c.outcome;
        Fixture f(settings);
        std::vector<RewardedResult> results;
        f.ads.showRewarded([&](RewardedResult r) { results.push_back(r); });
        EXPECT_TRUE(results.empty()) << c.what << ": not from inside the call";
        f.world.runFrame();
        EXPECT_EQ(results, std::vector<RewardedResult>{c.heard}) << c.what;
        // Two spare frames give a repeated callback the chance to show itself.
        f.world.runFrames(2);
        EXPECT_EQ(results.size(), 1u) << c.what << ": exactly one result";

        // The expected order is request, impression, result. A finished or skipped advert gives
        // three events; a failed or unfilled one gives two, as nothing was seen.
        std::vector<Recorded> expected = {{"showRewarded", {{"available", c.fill}}}};
        if (c.impression)
            expected.push_back({"impression", impressionJson("rewarded", "rewarded-unit", 0.01)});
        expected.push_back({"rewardedResult", {{"result", rewardedResultName(c.heard)}}});
        EXPECT_EQ(f.newEvents(), expected) << c.what;
    }
}

TEST(LocalAdNetwork, ARewardedAdvertAskedForBeforeInitialisationFails) {
    World world;
    LocalAdNetwork& ads = LocalAdNetwork::of(world);
    // Starts empty, and an empty optional equals no result, so the check also fails if the
    // callback never comes.
    std::optional<RewardedResult> result;
    ads.showRewarded([&](RewardedResult r) { result = r; });
    world.runFrame();
    EXPECT_EQ(result, RewardedResult::Failed);
}

TEST(LocalAdNetwork, AnInterstitialIsShownOnlyWhenReady) {
    for (const bool fill : {true, false}) {
        LocalAdSettings settings;
        settings.interstitialFill = fill;
        Fixture f(settings);
        std::vector<std::string> shown;
        f.ads.showInterstitial([&](const std::string& unit) { shown.push_back(unit); });
        EXPECT_TRUE(shown.empty()) << "not from inside the call";
        f.world.runFrames(2);

        std::vector<Recorded> expected = {{"showInterstitial", {{"ready", fill}}}};
        // With fill, three events follow and the callback gets the unit id. Without it only the
        // request is recorded, with ready false, and the callback stays silent, unlike a rewarded
        // advert, which still reports Failed.
        if (fill) {
            EXPECT_EQ(shown, std::vector<std::string>{"interstitial-unit"});
            expected.push_back({"impression", impressionJson("interstitial", "interstitial-unit", 0.01)});
            expected.push_back({"interstitialShown", {{"adUnitId", "interstitial-unit"}}});
        } else {
            EXPECT_TRUE(shown.empty()) << "nothing shown without fill";
        }
        EXPECT_EQ(f.newEvents(), expected) << "fill " << fill;
    }
}

TEST(LocalAdNetwork, TheBannerReportsOneImpressionPerShowingAndNoneWhenHiddenAtOnce) {
    Fixture f;
    f.ads.showBanner();
    f.ads.showBanner();  // already showing: no second impression
    f.world.runFrame();
    f.ads.hideBanner();
    EXPECT_FALSE(f.ads.bannerShowing());
    f.ads.showBanner();
    f.ads.hideBanner();  // gone before it could be seen
    f.world.runFrame();

    // The impression is due in the frame after a showing begins. The first two calls make one
    // showing and so one impression. The last showing is hidden before any frame runs and leaves
    // just its two request lines.
    const std::vector<std::string> expected = {"showBanner", "showBanner", "impression",
                                               "hideBanner", "showBanner", "hideBanner"};
    std::vector<std::string> names;
    for (const Recorded& r : f.newEvents()) names.push_back(r.name);
    EXPECT_EQ(names, expected);
}

TEST(LocalAdNetwork, ImpressionsCarryTheSetRevenueToTheOutboxAndTheListeners) {
    struct Case {
        const char* what;
        std::optional<double> revenue;
        // Held as JSON because a missing revenue has to be recorded as null, which is different
        // from both zero and an absent key.
        Json recorded;
    };
    const Case cases[] = {
        {"revenue", 0.0125, 0.0125},
        {"zero revenue is still revenue", 0.0, 0.0},
        {"no revenue", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        LocalAdSettings settings;
        settings.revenue = c.revenue;
        Fixture f(settings);
        std::vector<AdImpression> heard;
        f.ads.addImpressionListener([&](const AdImpression& i) { heard.push_back(i); });
        f.ads.showInterstitial();
        f.world.runFrame();

        // An assertion and not an expectation, since the next lines index the list and would read
        // past its end if nothing was heard.
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_EQ(heard[0].revenue, c.revenue) << c.what;
        EXPECT_EQ(heard[0].adUnitId, "interstitial-unit") << c.what;
        const std::vector<Recorded> events = f.newEvents();
        ASSERT_EQ(events.size(), 3u) << c.what;
        // Index 1 because the impression lies between the "showInterstitial" request and the
        // "interstitialShown" line.
        EXPECT_EQ(events[1].name, "impression");
        EXPECT_EQ(events[1].params.at("revenue"), c.recorded) << c.what;
    }
}

TEST(LocalAdNetwork, SettingsComeFromRemoteSettingsUnlessCodeSetsThem) {
    struct Case {
        const char* what;
        const char* json;
        bool interstitial, rewarded, banner;
        RewardedResult outcome;
        std::optional<double> revenue;
    };
    // A kind's own key beats LocalAdsFill, which covers the three kinds together: with
    // LocalAdsFill false and LocalAdsBannerFill true, only the banner is filled. Values of the
    // wrong type and unknown outcomes give the default, while a negative revenue is understood as
    // having none.
    const Case cases[] = {
        {"defaults", "{}", true, true, true, RewardedResult::Finished, 0.01},
        {"no fill", R"({"LocalAdsFill": false})", false, false, false, RewardedResult::Finished, 0.01},
        {"one kind over all", R"({"LocalAdsFill": false, "LocalAdsBannerFill": true})", false, false, true,
         RewardedResult::Finished, 0.01},
        {"interstitial off", R"({"LocalAdsInterstitialFill": false})", false, true, true,
         RewardedResult::Finished, 0.01},
        {"rewarded off", R"({"LocalAdsRewardedFill": false})", true, false, true, RewardedResult::Finished,
         0.01},
        {"skipped", R"({"LocalAdsOutcome": "skipped"})", true, true, true, RewardedResult::Skipped, 0.01},
        {"failed", R"({"LocalAdsOutcome": "failed"})", true, true, true, RewardedResult::Failed, 0.01},
        {"unknown outcome finishes", R"({"LocalAdsOutcome": "watched"})", true, true, true,
         RewardedResult::Finished, 0.01},
        {"revenue kept exact", R"({"LocalAdsRevenue": 0.012})", true, true, true, RewardedResult::Finished,
         0.012},
        {"zero revenue", R"({"LocalAdsRevenue": 0})", true, true, true, RewardedResult::Finished, 0.0},
        {"negative means none", R"({"LocalAdsRevenue": -1})", true, true, true, RewardedResult::Finished,
         std::nullopt},
        {"wrong type keeps the default", R"({"LocalAdsFill": "no", "LocalAdsRevenue": "lots"})", true, true,
         true, RewardedResult::Finished, 0.01},
    };
    for (const Case& c : cases) {
        World world;
        world.setRemoteSettings(std::make_unique<RemoteSettings>(RemoteSettings::fromJsonText(c.json)));
        const LocalAdSettings s = LocalAdNetwork::of(world).settings();
        EXPECT_EQ(s.interstitialFill, c.interstitial) << c.what;
        EXPECT_EQ(s.rewardedFill, c.rewarded) << c.what;
        EXPECT_EQ(s.bannerFill, c.banner) << c.what;
        EXPECT_EQ(s.outcome, c.outcome) << c.what;
        // Compared exactly, so 0.012 must arrive as the very same double. An empty optional also
        // differs from one holding 0.0, which keeps "none" and "zero" apart.
        EXPECT_EQ(s.revenue, c.revenue) << c.what;
    }

    World world;
    // The network is fetched before the remote settings are replaced, so settings() must look them
    // up when asked; values copied at creation would still say Finished.
    LocalAdNetwork& ads = LocalAdNetwork::of(world);
    world.setRemoteSettings(
        std::make_unique<RemoteSettings>(RemoteSettings::fromJsonText(R"({"LocalAdsOutcome": "skipped"})")));
    EXPECT_EQ(ads.settings().outcome, RewardedResult::Skipped) << "remote settings replaced after creation";
    LocalAdSettings fromCode;
    fromCode.outcome = RewardedResult::Failed;
    // Settings from code stay in force until useRemoteSettings() lifts them, after which the
    // remote "skipped" shows through again.
    ads.setSettings(fromCode);
    EXPECT_EQ(ads.settings().outcome, RewardedResult::Failed) << "code wins";
    ads.useRemoteSettings();
    EXPECT_EQ(ads.settings().outcome, RewardedResult::Skipped) << "back to remote settings";
}

TEST(LocalAdNetwork, ARemovedListenerHearsNothingMoreAndMayRemoveItselfWhileCalled) {
    Fixture f;
    int first = 0, second = 0, third = 0;
    // Declared ahead of the first listener, which captures it by reference. The real id is filled
    // in below, before the first impression is reported.
    Adverts::ListenerId secondId = 0;
    const Adverts::ListenerId firstId = f.ads.addImpressionListener([&](const AdImpression&) {
        ++first;
        f.ads.removeImpressionListener(secondId);  // removed by an earlier listener mid-delivery
    });
    secondId = f.ads.addImpressionListener([&](const AdImpression&) { ++second; });
    f.ads.addImpressionListener([&](const AdImpression&) { ++third; });

    // In this delivery the first listener runs and removes the second, which must then be passed
    // over although the delivery has already begun; the third still hears it. After the first is
    // removed too, only the third hears the next report, giving 1, 0 and 2.
    f.ads.reportImpression(AdImpression{});
    f.ads.removeImpressionListener(firstId);
    f.ads.reportImpression(AdImpression{});

    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 2);
}

TEST(LocalAdNetwork, ImpressionsFromAnotherThreadAreAllRecordedWhileTheMainThreadPlays) {
    Fixture f;
    constexpr int kImpressions = 1000;
    std::atomic<bool> removed = false;
    std::atomic<int> heardAfterRemoval = 0;
    // As a game's impression handler does: forward each impression as an analytics event.
    const Adverts::ListenerId id = f.ads.addImpressionListener([&](const AdImpression& impression) {
        if (removed) ++heardAfterRemoval;
        f.world.outbox().record("analytics", "ad_impression", {{"ad_unit_name", impression.adUnitName}});
    });

    // Shared between the two threads, hence atomic. `go` holds the vendor thread in a spin until
    // the main thread is about to enter its loop, so that both work at the same time.
    std::atomic<bool> go = false, vendorDone = false;
    std::thread vendor([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kImpressions; ++i) {
            AdImpression impression;
            // Name and revenue come from the same number, so fields mixed up between two
            // impressions can be noticed: "vendor-7" must carry 0.007.
            impression.adUnitName = "vendor-" + std::to_string(i);
            impression.revenue = 0.001 * i;
            f.ads.reportImpression(impression);
        }
        vendorDone = true;
    });
    // Meanwhile the main thread keeps asking for adverts and recording its own events, for as
    // long as the vendor thread is at work.
    int frames = 0, results = 0;
    go = true;
    // Runs at least 50 frames, and more if the vendor thread is still reporting. The number of
    // frames therefore varies, and the checks below use `frames` instead of a constant.
    while (frames < 50 || !vendorDone) {
        // One advert and one "main" event are added per turn, so both totals must equal `frames`
        // at the end.
        f.ads.showRewarded([&](RewardedResult) { ++results; });
        f.world.outbox().record("main", "frame");
        f.world.runFrame();
        ++frames;
    }
    // Joined before the totals are read, so that no report is still under way when the outbox is
    // walked.
    vendor.join();
    f.world.runFrame();  // the last rewarded advert ends
    // The listener is removed before the flag is raised, so a call counted in `heardAfterRemoval`
    // can only have come after the removal.
    f.ads.removeImpressionListener(id);
    removed = true;
    f.ads.reportImpression(AdImpression{});

    EXPECT_EQ(results, frames);
    EXPECT_EQ(heardAfterRemoval, 0);
    // Sets drop repeats, so their sizes match the totals only if no impression name is missing and
    // no event id was given out twice.
    std::set<std::string> vendorImpressions;
    std::set<std::int64_t> ids;
    int forwarded = 0, mainEvents = 0, all = 0;
    for (const EventOutbox::Event& e : f.world.outbox().all()) {
        ++all;
        ids.insert(e.id);
        if (e.service == "ads" && e.name == "impression") {
            const std::string name = e.params.at("adUnitName");
            // The rewarded adverts shown by the main thread record "impression" events as well;
            // the prefix tells the vendor's apart.
            if (name.starts_with("vendor-")) {
                vendorImpressions.insert(name);
                // The prefix "vendor-" is 7 characters long, so "vendor-42" gives 42 and an
                // expected revenue of 0.042.
                EXPECT_DOUBLE_EQ(e.params.at("revenue").get<double>(), 0.001 * std::stoi(name.substr(7)));
            }
        }
        if (e.service == "analytics") ++forwarded;
        if (e.service == "main") ++mainEvents;
    }
    EXPECT_EQ(vendorImpressions.size(), static_cast<std::size_t>(kImpressions)) << "every one, none garbled";
    // The listener forwards impressions from both sources, and with the default settings a
    // rewarded advert adds one per frame. With exactly 50 frames the total would be 1050.
    EXPECT_EQ(forwarded, kImpressions + frames) << "the vendor's and the rewarded adverts' impressions";
    EXPECT_EQ(mainEvents, frames);
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(all)) << "ids stay unique";
}

}  // namespace
}  // namespace ys
