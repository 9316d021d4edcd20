/*
 * Sends taps through the free function haptic() and checks whether they reach the LocalHaptics
 * provided to the World. Whether a tap plays depends on that service being present and on the
 * player's switch in the World's store. A tap that gets through shows up twice, in the service's
 * count and as an outbox event.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/EventOutbox.h"
#include "platform/data/Store.h"
#include "platform/services/Haptics.h"
#include "platform/services/PlayerSettings.h"
#include "platform/world/World.h"

namespace ys {
namespace {

using ::testing::ElementsAre;

// Keeps the order and any repeats, so a test can check the sequence as well as the number.
std::vector<std::string> hapticEvents(World& world) {
    std::vector<std::string> names;
    for (const auto& e : world.outbox().byService("haptics")) names.push_back(e.name);
    return names;
}

TEST(Haptics, LocalHapticsCountsEachKindAndRecordsItInTheOutbox) {
    World world;
    LocalHaptics haptics(world.outbox());
    world.provide<Haptics>(&haptics);

    haptic(world, HapticKind::Light);
    haptic(world, HapticKind::Medium);
    haptic(world, HapticKind::Light);

    EXPECT_EQ(haptics.count(HapticKind::Light), 2);
    EXPECT_EQ(haptics.count(HapticKind::Medium), 1);
    EXPECT_THAT(hapticEvents(world), ElementsAre("light", "medium", "light"));
}

TEST(Haptics, ThePlayersSwitchSilencesEveryKindAndADamagedValueLeavesThemOn) {
    const struct {
        const char* stored;
        int value;
        bool heard;
    } cases[] = {{"off", 0, false}, {"on", 1, true}, {"damaged", 7, true}};
    for (const auto& c : cases) {
        World world;
        LocalHaptics haptics(world.outbox());
        world.provide<Haptics>(&haptics);
        // Written to the store directly, because setHapticsOn takes a bool and could not leave a
        // damaged value such as 7.
        world.store().setInt(kHapticsKey, c.value);

        haptic(world, HapticKind::Light);
        haptic(world, HapticKind::Medium);

        const int expected = c.heard ? 1 : 0;
        EXPECT_EQ(haptics.count(HapticKind::Light), expected) << "haptics " << c.stored;
        EXPECT_EQ(haptics.count(HapticKind::Medium), expected) << "haptics " << c.stored;
        // One Light and one Medium tap make two events when heard; a silenced tap leaves no event
        // at all.
        EXPECT_EQ(hapticEvents(world).size(), c.heard ? 2u : 0u) << "haptics " << c.stored;
    }
}

TEST(Haptics, TurnedBackOnTheTapsPlayAgain) {
    World world;
    LocalHaptics haptics(world.outbox());
    world.provide<Haptics>(&haptics);
    setHapticsOn(world.store(), false);
    haptic(world, HapticKind::Medium);
    setHapticsOn(world.store(), true);
    haptic(world, HapticKind::Medium);
    // One event from two taps: the tap made while haptics were off is dropped, not held back until
    // they return.
    EXPECT_THAT(hapticEvents(world), ElementsAre("medium"));
}

TEST(Haptics, WithoutAServiceATapDoesNothing) {
    World world;
    haptic(world, HapticKind::Medium);
    EXPECT_TRUE(hapticEvents(world).empty());
}

}  // namespace
}  // namespace ys
