/*
 * Starts dependency checks on a local crash reporting service, steps a World, and compares what
 * the callers heard with what the outbox recorded under "crash". A check only begins inside the
 * call. Its continuation runs on another thread during the next runFrame and has finished when
 * runFrame returns, so the tests start checks, run a frame and then read their locals. The
 * remaining tests cover the lifetime of a pending check, the form of event parameters and logging
 * from several threads at once.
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

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/RemoteSettings.h"
#include "platform/services/CrashReporting.h"
#include "platform/world/World.h"
#include "support/RecordedEvents.h"

namespace ys {
namespace {

using Json = nlohmann::json;

using test::Recorded;

// Gives the names and parameters in recorded order, so a whole run can be compared with one
// expected list.
std::vector<Recorded> crashEvents(World& world) {
    return test::recordedBy(world, "crash");
}

// The World takes ownership of the parsed settings.
void useRemoteSettings(World& world, std::string_view json) {
    world.setRemoteSettings(std::make_unique<RemoteSettings>(RemoteSettings::fromJsonText(json, "test")));
}

TEST(DependencyStatus, NamesReadBackAsTheirStatusAndNothingElseDoes) {
    const struct {
        DependencyStatus status;
        const char* name;
    } cases[] = {
        {DependencyStatus::Available, "Available"},
        {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
        {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
        {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
        {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
        {DependencyStatus::UnavailableOther, "UnavailableOther"},
    };
    // Going both ways through the table catches a name that was changed in one direction only.
    for (const auto& c : cases) {
        EXPECT_EQ(dependencyStatusName(c.status), c.name);
        EXPECT_EQ(dependencyStatusNamed(c.name), c.status) << c.name;
    }
    // Matching is exact: a different case, a bare prefix, a trailing space or an empty text gives
    // nullopt, not a nearby status.
    for (const char* other : {"", "available", "Unavailable", "Available "})
        EXPECT_EQ(dependencyStatusNamed(other), std::nullopt) << '"' << other << '"';
}

TEST(LocalCrashReporting, TheCheckReportsTheStatusSetInCodeElseTheRemoteSetting) {
    struct Case {
        const char* what;
        const char* remote;
        std::optional<DependencyStatus> fromCode;
        DependencyStatus heard;
        int lines;  // saying the remote text is no status
    };
    // A status set in code wins over the remote one, and with neither usable the check reports
    // Available. Only a text that fails to parse is logged; a value of another type, such as 3,
    // falls back silently.
    const Case cases[] = {
        {"nothing set", "{}", std::nullopt, DependencyStatus::Available, 0},
        {"remote", R"({"LocalCrashDependencies": "UnavailableMissing"})", std::nullopt,
         DependencyStatus::UnavailableMissing, 0},
        {"code over remote", R"({"LocalCrashDependencies": "UnavailableMissing"})",
         DependencyStatus::UnavailableUpdating, DependencyStatus::UnavailableUpdating, 0},
        {"a remote text that is no status", R"({"LocalCrashDependencies": "missing"})", std::nullopt,
         DependencyStatus::Available, 1},
        {"a remote number", R"({"LocalCrashDependencies": 3})", std::nullopt, DependencyStatus::Available, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        useRemoteSettings(world, c.remote);
        LocalCrashReporting& crash = LocalCrashReporting::of(world);
        if (c.fromCode) crash.setStatus(*c.fromCode);
        // Capturing starts before the checks because the complaint about a bad remote text is
        // expected while they run.
        const log::Capture log;
        std::vector<DependencyStatus> heard;
        // Two checks are needed to see that the complaint is not repeated: with "missing" both
        // hear Available, yet one line is logged.
        for (int i = 0; i < 2; ++i)
            crash.checkAndFixDependencies([&](DependencyStatus s) { heard.push_back(s); });
        world.runFrame();
        EXPECT_EQ(heard, std::vector<DependencyStatus>(2, c.heard));
        EXPECT_EQ(log.countContaining("is no dependency status"), c.lines) << "once, not at every check";
    }
}

TEST(LocalCrashReporting, TheStatusIsTakenWhenTheCheckStarts) {
    World world;
    useRemoteSettings(world, R"({"LocalCrashDependencies": "UnavailableDisabled"})");
    LocalCrashReporting& crash = LocalCrashReporting::of(world);
    std::vector<DependencyStatus> heard;
    const auto listen = [&](DependencyStatus s) { heard.push_back(s); };

    crash.checkAndFixDependencies(listen);
    crash.setStatus(DependencyStatus::UnavailableInvalid);
    crash.checkAndFixDependencies(listen);
    // Drops the status set in code, so the third check reads UnavailableDisabled from the remote
    // settings again.
    crash.useRemoteStatus();
    crash.checkAndFixDependencies(listen);
    // Comes after the last check but before the frame that completes them. If the status were read
    // on completion, all three would hear Available.
    crash.setStatus(DependencyStatus::Available);
    world.runFrame();
    EXPECT_EQ(heard, (std::vector{DependencyStatus::UnavailableDisabled, DependencyStatus::UnavailableInvalid,
                                  DependencyStatus::UnavailableDisabled}));
}

TEST(LocalCrashReporting, TheContinuationRunsOnAWorkerInTheNextStepAndOnlyOnce) {
    World world;
    LocalCrashReporting& crash = LocalCrashReporting::of(world);
    EXPECT_EQ(&LocalCrashReporting::of(world), &crash) << "one service per World";
    std::atomic<int> heard = 0;
    // Needs no atomic: the worker writes it before runFrame returns, and the test reads it only
    // after that.
    std::thread::id ranOn;
    crash.checkAndFixDependencies([&](DependencyStatus) {
        ranOn = std::this_thread::get_id();
        ++heard;
    });
    // A continuation that starts another check: that one waits for the step after.
    std::atomic<int> second = 0;
    crash.checkAndFixDependencies(
        [&](DependencyStatus) { crash.checkAndFixDependencies([&](DependencyStatus) { ++second; }); });
    EXPECT_EQ(heard, 0) << "never from inside the call";

    world.runFrame();
    EXPECT_EQ(heard, 1) << "complete once the step has returned";
    EXPECT_NE(ranOn, std::this_thread::get_id());
    // A default-constructed id stands for no thread, so this also shows that the continuation
    // really stored one.
    EXPECT_NE(ranOn, std::thread::id()) << "a thread of its own";
    // The first frame ran the outer continuation, which merely started the inner check. That check
    // completes in the second frame.
    EXPECT_EQ(second, 0);
    world.runFrame();
    EXPECT_EQ(second, 1);
    // Further frames must not run a finished continuation again.
    world.runFrames(3);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(second, 1);
}

TEST(LocalCrashReporting, RecordsEveryCallAndTheSameOrderInEveryRun) {
    // Two checks whose continuations call the service, as the game's start-up does, with an
    // event logged by the main thread between the start and the end of the checks.
    const auto run = [] {
        // Each run gets its own World, so its outbox starts empty and the lists are comparable.
        World world;
        LocalCrashReporting& crash = LocalCrashReporting::of(world);
        crash.setStatus(DependencyStatus::Available);
        crash.checkAndFixDependencies([&](DependencyStatus) {
            crash.setAnalyticsCollectionEnabled(true);
            crash.useDefaultApp();
        });
        crash.setStatus(DependencyStatus::UnavailableOther);
        crash.checkAndFixDependencies([&](DependencyStatus) { crash.setAnalyticsCollectionEnabled(false); });
        // Logged while both checks are pending, so it must appear after the two starts and before
        // either completion.
        crash.logEvent("ad_impression", {{"ad_source", "Local"}, {"value", 0.5}});
        EXPECT_FALSE(crash.ready());
        EXPECT_FALSE(crash.collectionEnabled());
        world.runFrame();
        EXPECT_TRUE(crash.ready());
        EXPECT_FALSE(crash.collectionEnabled()) << "the second check ran last";
        return crashEvents(world);
    };
    // Completions follow the order in which the checks started, and the calls made by one
    // continuation are recorded before the next check completes. Two continuations running side by
    // side could mix these entries.
    const std::vector<Recorded> expected = {
        {"checkAndFixDependencies", Json::object()},
        {"checkAndFixDependencies", Json::object()},
        {"ad_impression", {{"ad_source", "Local"}, {"value", 0.5}}},
        {"dependenciesChecked", {{"status", "Available"}}},
        {"setAnalyticsCollectionEnabled", {{"enabled", true}}},
        {"useDefaultApp", Json::object()},
        {"dependenciesChecked", {{"status", "UnavailableOther"}}},
        {"setAnalyticsCollectionEnabled", {{"enabled", false}}},
    };
    // Repeating the run gives an ordering that depends on thread timing a chance to show; ASSERT
    // stops at the first run that differs.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(run(), expected) << "run " << i;
}

TEST(LocalCrashReporting, AnEventsParametersAreRecordedAsTextsAndNumbers) {
    World world;
    LocalCrashReporting& crash = LocalCrashReporting::of(world);
    // Zero and the empty text are real values here and must be kept, not dropped as if they were
    // unset.
    crash.logEvent("custom_ad_impression",
                   {{"ad_platform", "TarvelAds"}, {"value", 0.0125}, {"zero", 0.0}, {"empty", ""}});
    crash.logEvent("no_parameters", {});
    const std::vector<Recorded> expected = {
        {"custom_ad_impression",
         {{"ad_platform", "TarvelAds"}, {"value", 0.0125}, {"zero", 0.0}, {"empty", ""}}},
        {"no_parameters", Json::object()},
    };
    const auto recorded = crashEvents(world);
    // Must be an ASSERT: the lines below index the first entry, and operator[] on a const Json
    // requires the key to exist.
    ASSERT_EQ(recorded, expected);
    EXPECT_TRUE(recorded[0].params["zero"].is_number()) << "a number stays a number";
    EXPECT_TRUE(recorded[0].params["empty"].is_string());
}

TEST(LocalCrashReporting, AServiceGoingWithAPendingCheckEndsItWithoutCompleting) {
    World world;
    std::atomic<int> heard = 0;
    {
        // Built directly instead of through of(), so that it ends at the closing brace while the
        // World lives on to be inspected.
        LocalCrashReporting crash(world);
        crash.checkAndFixDependencies([&](DependencyStatus) { ++heard; });
        crash.checkAndFixDependencies([&](DependencyStatus) { ++heard; });
    }
    EXPECT_EQ(heard, 0);
    // Both starts stay recorded, but no dependenciesChecked follows them, since neither check
    // completed.
    EXPECT_EQ(crashEvents(world), (std::vector<Recorded>(2, {"checkAndFixDependencies", Json::object()})));

    // Owned by a World, it goes with the World in the same way.
    auto owner = std::make_unique<World>();
    LocalCrashReporting::of(*owner).checkAndFixDependencies([&](DependencyStatus) { ++heard; });
    // Destroys the World with the check still pending. The counter is declared outside it, so a
    // continuation that ran during the teardown would be noticed below.
    owner.reset();
    EXPECT_EQ(heard, 0);
}

TEST(LocalCrashReporting, EventsFromSeveralThreadsAtOnceAreAllRecordedWhole) {
    World world;
    LocalCrashReporting& crash = LocalCrashReporting::of(world);
    constexpr int kThreads = 4;
    constexpr int kEvents = 100;
    // Holds the threads in a spin until all of them exist, so that their logging overlaps.
    std::atomic<bool> go = false;
    std::atomic<int> done = 0;
    std::vector<std::thread> vendors;
    for (int t = 0; t < kThreads; ++t)
        vendors.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            // Thread number and value together are different for every event, which lets the count
            // below tell whether one was lost.
            for (int i = 0; i < kEvents; ++i)
                crash.logEvent("ad_impression",
                               {{"thread", std::to_string(t)}, {"value", static_cast<double>(i)}});
            ++done;
        });
    // Meanwhile the main thread runs frames with checks completing on their workers.
    go = true;
    int checks = 0;
    // Runs until the threads have finished, and for at least 10 rounds even if they finish early,
    // so checks do complete in every run.
    while (done < kThreads || checks < 10) {
        crash.checkAndFixDependencies([&](DependencyStatus) { crash.setAnalyticsCollectionEnabled(true); });
        crash.logEvent("main", {});
        world.runFrame();
        ++checks;
    }
    // Joining comes before the outbox is read, and a thread still joinable when the vector is
    // destroyed would terminate the program.
    for (auto& vendor : vendors) vendor.join();

    std::set<std::pair<std::string, double>> seen;
    int main = 0, enabled = 0;
    for (const auto& e : world.outbox().byService("crash")) {
        if (e.name == "ad_impression") {
            // Checks the shape first, because the next line looks both keys up in a const object.
            ASSERT_EQ(e.params.size(), 2u) << e.params.dump();
            seen.emplace(e.params["thread"].get<std::string>(), e.params["value"].get<double>());
        }
        if (e.name == "main") ++main;
        if (e.name == "setAnalyticsCollectionEnabled") ++enabled;
    }
    // 4 threads with 100 events each must give 400 different pairs; a lost event or a mixed-up
    // pair of parameters would leave fewer.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEvents)) << "every event once, none torn";
    // Each round logs one "main" and finishes its own check within its own frame, so both totals
    // equal the number of rounds.
    EXPECT_EQ(main, checks);
    EXPECT_EQ(enabled, checks);
}

}  // namespace
}  // namespace ys
