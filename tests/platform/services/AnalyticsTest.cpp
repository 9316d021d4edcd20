/*
 * Calls the local analytics service and compares the events it leaves in the world's outbox under
 * "analytics", with their names, order and parameters. The level number is stored with the event,
 * and custom events add their extras beside it. The last test checks that the service hands out
 * whatever remote settings the world holds at the moment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/EventOutbox.h"
#include "platform/data/RemoteSettings.h"
#include "platform/services/Analytics.h"
#include "platform/world/World.h"
#include "support/RecordedEvents.h"

namespace ys {
namespace {

using Json = nlohmann::json;

using test::Recorded;

std::vector<Recorded> analyticsEvents(World& world) {
    return test::recordedBy(world, "analytics");
}

TEST(LocalAnalytics, RecordsLevelEventsWithTheirLevelNumber) {
    World world;
    LocalAnalytics analytics(world);
    // The level calls go through the Analytics type, as code that knows only that type would make
    // them.
    Analytics& service = analytics;
    service.levelStarted(3);
    service.levelFailed(3);
    service.levelStarted(3);
    service.levelCompleted(3);
    const std::vector<Recorded> expected = {{"levelStarted", {{"level", 3}}},
                                            {"levelFailed", {{"level", 3}}},
                                            {"levelStarted", {{"level", 3}}},
                                            {"levelCompleted", {{"level", 3}}}};
    EXPECT_EQ(analyticsEvents(world), expected);
}

TEST(LocalAnalytics, ACustomEventCarriesItsLevelAndItsExtras) {
    struct Case {
        const char* what;
        Json extras;
        Json recorded;
    };
    // Keys of an object are merged beside the level, and the argument wins a clash: level 4 with
    // extras level 99 and x 1 records level 4 and x 1. An array has no keys to merge, so it goes
    // under "params".
    const Case cases[] = {
        {"no extras", Json::object(), {{"level", 4}}},
        {"extras follow the level",
         {{"reward", 45}, {"kind", "five-fold"}},
         {{"level", 4}, {"reward", 45}, {"kind", "five-fold"}}},
        {"the level argument wins over an extra named level",
         {{"level", 99}, {"x", 1}},
         {{"level", 4}, {"x", 1}}},
        {"extras that are not an object are kept whole",
         Json::array({1, 2}),
         {{"level", 4}, {"params", {1, 2}}}},
    };
    for (const Case& c : cases) {
        World world;
        LocalAnalytics analytics(world);
        analytics.customEvent("MutlipleCoinRwButton", 4, c.extras);
        const std::vector<Recorded> expected = {{"MutlipleCoinRwButton", c.recorded}};
        EXPECT_EQ(analyticsEvents(world), expected) << c.what;
    }
}

TEST(LocalAnalytics, DeliversTheWorldsCurrentRemoteSettings) {
    World world;
    LocalAnalytics analytics(world);
    // Replaced after the service was made, as `--remote-settings` or a test fixture may do.
    world.setRemoteSettings(
        std::make_unique<RemoteSettings>(RemoteSettings::fromJsonText(R"({"FirstInterLevel": 5})")));
    // The fallback 1 differs from the stored 5, so a lookup that missed the new settings would be
    // noticed.
    EXPECT_EQ(analytics.remoteSettings().getInt("FirstInterLevel", 1), 5);
    // Comparing addresses shows that the service passes on the world's own object and keeps no
    // copy.
    EXPECT_EQ(&analytics.remoteSettings(), &world.remoteSettings());
}

}  // namespace
}  // namespace ys
