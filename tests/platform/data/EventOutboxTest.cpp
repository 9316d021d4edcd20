/*
 * Checks that events recorded through an outbox come back from its store in order and with their
 * parameters, also after the file is reopened and when threads record at once. A counting clock
 * replaces the real one where the expected times have to be known. The outbox works on a store it
 * is given, so the tests also use that store directly to see that the two get along.
 */
#include "platform/data/EventOutbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using nlohmann::json;
using test::TempDir;

/// Hands out "t1", "t2"... so each event's time tells the order it was recorded in.
EventOutbox::Clock countingClock() {
    // Shared, so that copies of the returned function go on with one count instead of each
    // starting again. The increment comes first, which makes the first time "t1".
    auto counter = std::make_shared<std::atomic<int>>(0);
    return [counter] { return "t" + std::to_string(++*counter); };
}

struct Recorded {
    std::string time;
    std::string service;
    std::string name;
    json params;
    bool operator==(const Recorded&) const = default;
};

// Drops the ids, which the tests check by their order rather than by value.
std::vector<Recorded> withoutIds(const std::vector<EventOutbox::Event>& events) {
    std::vector<Recorded> result;
    for (const auto& e : events) result.push_back({e.time, e.service, e.name, e.params});
    return result;
}

TEST(EventOutbox, RecordsCallsInOrderWithTheirParameters) {
    auto store = Store::openInMemory();
    EventOutbox outbox(*store, countingClock());
    outbox.record("ads", "interstitialShown", {{"placement", "level_end"}, {"revenue", 0.002}});
    outbox.record("analytics", "levelStarted", {{"level", 3}, {"tags", json::array({"a", "b"})}});
    outbox.record("ads", "bannerShown");

    const std::vector<Recorded> ads = {
        {"t1", "ads", "interstitialShown", {{"placement", "level_end"}, {"revenue", 0.002}}},
        {"t3", "ads", "bannerShown", json::object()},
    };
    const Recorded analytics = {
        "t2", "analytics", "levelStarted", {{"level", 3}, {"tags", json::array({"a", "b"})}}};
    EXPECT_EQ(withoutIds(outbox.all()), (std::vector<Recorded>{ads[0], analytics, ads[1]}));
    EXPECT_EQ(withoutIds(outbox.byService("ads")), ads);
    EXPECT_TRUE(outbox.byService("haptics").empty());

    const auto events = outbox.all();
    EXPECT_LT(events[0].id, events[1].id);
    EXPECT_LT(events[1].id, events[2].id);
}

TEST(EventOutbox, EventsSurviveReopeningAndShareTheStoreFile) {
    TempDir dir;
    const auto file = dir / "store.db";
    {
        auto store = Store::open(file);
        store->setInt("coins", 5);
        // The block's end closes the store, so the next open has to read from the file.
        EventOutbox(*store, countingClock()).record("attribution", "start", {{"token", "abc"}});
    }
    auto store = Store::open(file);
    EventOutbox outbox(*store, countingClock());
    outbox.record("attribution", "trackEvent");
    // Both times are "t1" because each outbox got a new clock, so the order cannot come from the
    // time.
    EXPECT_EQ(withoutIds(outbox.all()), (std::vector<Recorded>{
                                            {"t1", "attribution", "start", {{"token", "abc"}}},
                                            {"t1", "attribution", "trackEvent", json::object()},
                                        }));
    EXPECT_EQ(store->getInt("coins"), 5);
}

TEST(EventOutbox, ParametersThatCannotBeEncodedAreStillRecorded) {
    auto store = Store::openInMemory();
    EventOutbox outbox(*store, countingClock());
    log::Capture capture;
    // The byte 0xff cannot occur in valid UTF-8, and nlohmann's dump throws on it by default. The
    // event must be kept all the same; just the key is checked, as the text may come back altered.
    outbox.record("analytics", "custom", {{"name", std::string("bad \xff byte")}});
    const auto events = outbox.all();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].params.contains("name"));
    EXPECT_TRUE(capture.lines().empty());
}

TEST(EventOutbox, ConcurrentRecordsFromTwoThreadsAreAllKeptInEachThreadsOrder) {
    constexpr int kPerThread = 300;
    auto store = Store::openInMemory();
    EventOutbox outbox(*store);
    // Holds both threads back until they exist, so that their records overlap.
    std::atomic<bool> go{false};
    auto recordMany = [&](const std::string& thread) {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kPerThread; ++i)
            outbox.record("ads", "impression", {{"thread", thread}, {"i", i}});
    };
    std::thread vendor(recordMany, "vendor");
    std::thread other(recordMany, "other");
    go = true;
    // The main thread keeps using the same connection meanwhile, as the game does.
    for (int i = 0; i < kPerThread; ++i) store->setInt("frame", i);
    vendor.join();
    other.join();

    std::map<std::string, std::vector<int>> seen;
    for (const auto& event : outbox.all()) {
        // Sorted by thread, because the two may interleave in any way; what has to hold is 0 to
        // 299 in order within each.
        seen[event.params.at("thread").get<std::string>()].push_back(event.params.at("i").get<int>());
    }
    std::vector<int> expected(kPerThread);
    for (int i = 0; i < kPerThread; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(seen["vendor"], expected);
    EXPECT_EQ(seen["other"], expected);
    // The last write of the main thread's loop was 299.
    EXPECT_EQ(store->getInt("frame"), kPerThread - 1);
}

TEST(EventOutbox, DefaultClockIsIsoUtcWithMilliseconds) {
    auto store = Store::openInMemory();
    EventOutbox outbox(*store);
    outbox.record("haptics", "light");
    // The seconds pattern allows a leading 6, so a leap second written as 60 would pass.
    EXPECT_THAT(
        outbox.all().at(0).time,
        ::testing::MatchesRegex(
            R"(20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\.[0-9][0-9][0-9]Z)"));
}

}  // namespace
}  // namespace ys
