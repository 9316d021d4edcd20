/*
 * Checks that the local attribution service records its start and its tracked events in the outbox
 * it is given, in call order, while keeping the tokens out of the log.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/services/Attribution.h"
#include "platform/world/World.h"

namespace ys {
namespace {

TEST(LocalAttribution, RecordsTheStartAndEveryEventByToken) {
    World world;
    LocalAttribution attribution(world.outbox());
    EXPECT_FALSE(attribution.started());
    const nlohmann::json settings = {{"environment", "production"}, {"logLevel", "suppress"}};
    attribution.start("k7wd2hx5rf0b", settings);
    attribution.trackEvent("t2kqzw");
    EXPECT_TRUE(attribution.started());

    const auto events = world.outbox().byService("attribution");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "start");
    // The settings are recorded whole, nested beside the app token and not merged with it.
    EXPECT_EQ(events[0].params, nlohmann::json({{"appToken", "k7wd2hx5rf0b"}, {"settings", settings}}));
    EXPECT_EQ(events[1].name, "trackEvent");
    EXPECT_EQ(events[1].params, nlohmann::json({{"token", "t2kqzw"}}));
}

TEST(LocalAttribution, NeverWritesATokenToTheDebugLog) {
    // Created before the world and the service, so that lines logged during their construction
    // would be caught as well.
    const log::Capture capture;
    World world;
    LocalAttribution attribution(world.outbox());
    attribution.start("k7wd2hx5rf0b", nlohmann::json::object());
    attribution.trackEvent("hy4nfe");
    EXPECT_EQ(capture.countContaining("k7wd2hx5rf0b"), 0);
    EXPECT_EQ(capture.countContaining("hy4nfe"), 0);
}

}  // namespace
}  // namespace ys
