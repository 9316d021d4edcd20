/*
 * Builds a whole AppContext and checks the outside services its world offers. The first test calls
 * each service and reads the calls back from the world's outbox in order; the second writes a
 * remote settings file, starts the app with it and watches a rewarded advert end as the file says.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "platform/data/EventOutbox.h"
#include "platform/services/Adverts.h"

namespace ys::app {
namespace {

TEST(AppContext, ProvidesTheLocalOutsideServicesRecordingIntoTheWorldsOutbox) {
    AppContext app(CommonOptions{}, Reproducible::Yes);
    World& world = *app.world;
    Analytics* analytics = world.service<Analytics>();
    Attribution* attribution = world.service<Attribution>();
    SocialSdk* social = world.service<SocialSdk>();
    Adverts* adverts = world.service<Adverts>();
    ASSERT_NE(analytics, nullptr);
    ASSERT_NE(adverts, nullptr);
    ASSERT_NE(attribution, nullptr);
    ASSERT_NE(social, nullptr);

    analytics->levelStarted(1);
    attribution->trackEvent("t2kqzw");
    // activateApp is called from the completion callback, so its event can only follow the one for
    // initialize.
    social->initialize([social] { social->activateApp(); });
    adverts->hideBanner();
    std::vector<std::string> recorded;
    for (const auto& e : world.outbox().all()) recorded.push_back(e.service + " " + e.name);
    EXPECT_EQ(recorded,
              (std::vector<std::string>{"analytics levelStarted", "attribution trackEvent",
                                        "social initialize", "social activateApp", "ads hideBanner"}));
    // Compares addresses: analytics must hand out the world's own settings object, not an equal
    // copy.
    EXPECT_EQ(&analytics->remoteSettings(), &world.remoteSettings());
}

TEST(AppContext, TheLocalAdNetworkPlaysAsTheRunsRemoteSettingsSay) {
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "adverts-remote.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // AppContext is built.
    std::ofstream(file) << R"({"LocalAdsOutcome": "skipped"})";
    CommonOptions options;
    options.remoteSettings = file.string();
    AppContext app(options, Reproducible::Yes);
    World& world = *app.world;
    Adverts& adverts = *world.service<Adverts>();

    std::optional<RewardedResult> result;
    // The advert is asked for inside the initialise callback. If either callback fails to run,
    // `result` stays empty and the comparison below fails.
    adverts.initialise({}, [&] { adverts.showRewarded([&](RewardedResult r) { result = r; }); });
    world.runFrames(2);
    EXPECT_EQ(result, RewardedResult::Skipped);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace ys::app
