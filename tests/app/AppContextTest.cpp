#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppContext.h"
#include "platform/data/EventOutbox.h"

namespace ys::app {
namespace {

TEST(AppContext, ProvidesTheLocalOutsideServicesRecordingIntoTheWorldsOutbox) {
    AppContext app(CommonOptions{}, Reproducible::Yes);
    World& world = *app.world;
    Analytics* analytics = world.service<Analytics>();
    Attribution* attribution = world.service<Attribution>();
    SocialSdk* social = world.service<SocialSdk>();
    ASSERT_NE(analytics, nullptr);
    ASSERT_NE(attribution, nullptr);
    ASSERT_NE(social, nullptr);

    analytics->levelStarted(1);
    attribution->trackEvent("t2kqzw");
    social->initialize([social] { social->activateApp(); });
    std::vector<std::string> recorded;
    for (const auto& e : world.outbox().all()) recorded.push_back(e.service + " " + e.name);
    EXPECT_EQ(recorded, (std::vector<std::string>{"analytics levelStarted", "attribution trackEvent",
                                                  "social initialize", "social activateApp"}));
    EXPECT_EQ(&analytics->remoteSettings(), &world.remoteSettings());
}

}  // namespace
}  // namespace ys::app
