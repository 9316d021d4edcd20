/*
 * Checks that the start component hands the build's attribution token and environment to the
 * tracker exactly once, in the frames after its creation, and that it logs problems without
 * revealing the token. Each case builds a fresh world, provides a local tracker, installs the
 * settings, adds the component and runs frames. The outcome is read from the outbox and the
 * captured log.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/services/Attribution.h"
#include "platform/services/BuildSettings.h"
#include "platform/world/World.h"
#include "services/AdjustSdkStart.h"

namespace ys {
namespace {

using Json = nlohmann::json;

TEST(AdjustSdkStart, StartsTheTrackerBeforeItsFirstFrameWithTheBuildsTokenAndQuietSettings) {
    struct Case {
        const char* what;
        Json attribution;
        const char* environment;  // null: not started
        int lines;
    };
    // An absent environment falls back to production silently, an unknown one does so with a log
    // line. Without a usable token nothing starts, and a token of the wrong type logs two lines
    // instead of one.
    const Case cases[] = {
        {"production", {{"appToken", "k7wd2hx5rf0b"}, {"environment", "production"}}, "production", 0},
        {"sandbox", {{"appToken", "k7wd2hx5rf0b"}, {"environment", "sandbox"}}, "sandbox", 0},
        {"no environment", {{"appToken", "k7wd2hx5rf0b"}}, "production", 0},
        {"an unknown environment",
         {{"appToken", "k7wd2hx5rf0b"}, {"environment", "staging"}},
         "production",
         1},
        {"no token", {{"environment", "production"}}, nullptr, 1},
        {"an empty token", {{"appToken", ""}}, nullptr, 1},
        {"a token that is no string", {{"appToken", 123456}}, nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        LocalAttribution tracker(world.outbox());
        // Tracker and settings are in place before the component is added, since it looks for them
        // once frames run.
        world.provide<Attribution>(&tracker);
        BuildSettings::install(world, {{"attribution", c.attribution}});
        const log::Capture log;
        world.createObject("Adjust").addComponent<AdjustSdkStart>();
        EXPECT_FALSE(tracker.started()) << "not when created";

        // Three frames rather than one, so that a second start or a repeated log line would show
        // up.
        world.runFrames(3);
        const auto events = world.outbox().byService("attribution");
        EXPECT_EQ(log.lines().size(), static_cast<std::size_t>(c.lines))
            << ::testing::PrintToString(log.lines());
        // Searching for the bare digits finds the numeric token whether it was logged with quotes
        // or without.
        EXPECT_EQ(log.countContaining("k7wd2hx5rf0b") + log.countContaining("123456"), 0)
            << "a token is a secret";
        if (c.environment == nullptr) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << "started once";
        EXPECT_EQ(events[0].name, "start");
        const Json settings = {
            {"environment", c.environment}, {"allowSuppressLogLevel", true}, {"logLevel", "suppress"}};
        EXPECT_EQ(events[0].params, Json({{"appToken", "k7wd2hx5rf0b"}, {"settings", settings}}));
    }
}

// The settings are valid here, so the single line can only be about the tracker that was not
// provided.
TEST(AdjustSdkStart, WithoutATrackerSaysSoOnce) {
    World world;
    BuildSettings::install(world, {{"attribution", {{"appToken", "k7wd2hx5rf0b"}}}});
    const log::Capture log;
    world.createObject("Adjust").addComponent<AdjustSdkStart>();
    world.runFrames(3);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.countContaining("k7wd2hx5rf0b"), 0);
}

}  // namespace
}  // namespace ys
