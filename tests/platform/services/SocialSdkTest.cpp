/*
 * Runs LocalSocialSdk against a World's outbox and checks the order of its calls and completions.
 * Initialising finishes inside the call, so a completion may activate the app straight away. The
 * SDK records every call it gets; it is the caller's isInitialized() check that keeps a second
 * start from initialising again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/services/SocialSdk.h"
#include "platform/world/World.h"

namespace ys {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> socialEvents(World& world) {
    std::vector<std::string> names;
    for (const auto& e : world.outbox().byService("social")) names.push_back(e.name);
    return names;
}

/// How the level controller starts the SDK when a level opens and when the app resumes.
void startUp(SocialSdk& social) {
    // The first start activates from the completion, so activation cannot come before
    // initialising. The lambda holds a reference, so the SDK must outlive it.
    if (social.isInitialized())
        social.activateApp();
    else
        social.initialize([&social] { social.activateApp(); });
}

TEST(LocalSocialSdk, InitialisesAtOnceAndRunsTheCompletionBeforeReturning) {
    World world;
    LocalSocialSdk social(world.outbox());
    EXPECT_FALSE(social.isInitialized());
    bool completed = false;
    social.initialize([&] {
        EXPECT_TRUE(social.isInitialized()) << "the completion sees an initialised SDK";
        completed = true;
    });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(social.isInitialized());
    social.initialize({});  // an empty completion is allowed
    // A repeated initialize is recorded again, not ignored.
    EXPECT_THAT(socialEvents(world), ElementsAre("initialize", "initialize"));
}

TEST(LocalSocialSdk, StartingTwiceInitialisesOnceAndActivatesEachTime) {
    const log::Capture capture;
    World world;
    LocalSocialSdk social(world.outbox());
    startUp(social);
    startUp(social);
    EXPECT_THAT(socialEvents(world), ElementsAre("initialize", "activateApp", "activateApp"));
    EXPECT_TRUE(capture.lines().empty());
}

TEST(LocalSocialSdk, ActivatingBeforeInitialisingIsRecordedAndLogged) {
    const log::Capture capture;
    World world;
    LocalSocialSdk social(world.outbox());
    social.activateApp();
    // The early call is still recorded; the log line is a warning, not a refusal.
    EXPECT_THAT(socialEvents(world), ElementsAre("activateApp"));
    EXPECT_EQ(capture.countContaining("before initialize"), 1);
}

}  // namespace
}  // namespace ys
