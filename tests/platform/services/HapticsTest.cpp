#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/EventOutbox.h"
#include "platform/services/Haptics.h"
#include "platform/world/World.h"

namespace ys {
namespace {

using ::testing::ElementsAre;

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

TEST(Haptics, WithoutAServiceATapDoesNothing) {
    World world;
    haptic(world, HapticKind::Medium);
    EXPECT_TRUE(hapticEvents(world).empty());
}

}  // namespace
}  // namespace ys
