/*
 * Runs the rig into the doors of a fixture level and checks what each contact does to the rig's
 * power, the log, the haptic events and the neighbouring doors. Each test builds a DoorRun,
 * overrides door or rig fields, and calls runInto, which ends on the contact frame. Some effects
 * are visible at once and others need further frames, so the tests check before and after running
 * on. A door counts as closed when its box collider is disabled.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/physics/Collider.h"
#include "support/GameWorld.h"
#include "track/SingleDoor.h"

namespace ys {
namespace {

using test::GameWorld;

/// The door fixture: a rig with three close-range models ten years apart, a door pair at z 5
/// (Pair/Left, Pair/Right at x -1.2 and 1.2), two unpaired doors side by side at z 10
/// (LoneLeft, LoneRight), and two at z 15 and 15.001 (Near, NearOff).
struct DoorRun {
    GameWorld g;
    DoorRun() {
        g.load("Doors");
        g.world.runFor(0.7);
    }
    GunParentScript& rig() { return g.rig(); }
    SingleDoor& door(const char* path) { return *g.object(path).getComponent<SingleDoor>(); }
    bool open(const char* path) { return g.object(path).getComponent<BoxCollider>()->enabled(); }
    /// Puts the rig into a door from just in front of it, by way of the side of the track, so
    /// that its sweep crosses no other door.
    void runInto(const char* path) {
        // For Pair/Left, at x -1.2 and z 5, the rig goes out to x 10 at its own depth, along to z
        // 4, across to x -1.2, and then forward to z 5.
        const Vec3 at = g.object(path).transform().position();
        for (const Vec3& step :
             {Vec3(10.0f, 0.0f, rig().transform().position().z), Vec3(10.0f, 0.0f, at.z - 1.0f),
              Vec3(at.x, 0.0f, at.z - 1.0f), Vec3(at.x, 0.0f, at.z)}) {
            rig().transform().setPosition(step);
            // Each step needs its own frame; without it the sweep would join start and end in one
            // straight line, possibly through other doors.
            g.world.runFrame();
        }
    }
};

TEST(DoorContact, EachKindAppliesItsArithmeticToThePower) {
    // `month` matters only when adding or subtracting, where the number is divided by 12 and
    // truncated: 6 adds nothing, 18 adds 1, and 30 takes 2, so 10 becomes 8. Multiply and divide
    // use the number as it is.
    const struct {
        DoorType type;
        int number;
        bool month;
        // A result below 1 stands for the contact frame and is raised to 1 in the next: 10 less 50
        // gives -40, then 1. Too large a product stops at the int maximum: 3000000 times 1000
        // gives 2147483647.
        int before, atContact, settled;
        const char* logLine;
    } cases[] = {
        {DoorType::Multiply, 2, false, 12, 24, 24, "2Coroutine"},
        {DoorType::Multiply, 1, false, 12, 12, 12, "0Coroutine"},
        {DoorType::Multiply, 3, true, 10, 30, 30, "3Coroutine"},
        {DoorType::Divide, 3, false, 10, 3, 3, nullptr},
        {DoorType::Divide, 3, false, -5, -1, 1, nullptr},
        {DoorType::Divide, 4, true, 20, 5, 5, nullptr},
        {DoorType::Add, 5, false, 10, 15, 15, "5Coroutine"},
        {DoorType::Add, 6, true, 10, 10, 10, "6Coroutine"},
        {DoorType::Add, 18, true, 10, 11, 11, "18Coroutine"},
        {DoorType::Substract, 4, false, 10, 6, 6, nullptr},
        {DoorType::Substract, 50, false, 10, -40, 1, nullptr},
        {DoorType::Substract, 30, true, 10, 8, 8, nullptr},
        {DoorType::Multiply, 1000, false, 3000000, 2147483647, 2147483647, "1000Coroutine"},
    };
    for (const auto& c : cases) {
        // A fresh capture and level for each case keep the log counts from adding up across the
        // table.
        log::Capture logs;
        DoorRun r;
        SingleDoor& door = r.door("Pair/Left");
        door.doorType = c.type;
        door.yearAddInt = c.number;
        door.month = c.month;
        r.rig().currentPower = c.before;

        r.runInto("Pair/Left");
        EXPECT_EQ(r.rig().currentPower, c.atContact) << c.before << " through " << c.number;
        // One more frame is enough for both the lift to 1 and the "Coroutine" line.
        r.g.world.runFrame();
        EXPECT_EQ(r.rig().currentPower, c.settled) << c.before << " through " << c.number;
        if (c.logLine != nullptr) {
            EXPECT_EQ(logs.count(c.logLine), 1) << c.logLine;
        } else {
            EXPECT_EQ(logs.countContaining("Coroutine"), 0) << "a fall logs nothing";
        }
    }
}

TEST(DoorContact, MultiplyLogsHowManyModelsTheGateIsWorth) {
    const struct {
        int gun, number;
        const char* amount;
    } cases[] = {{0, 2, "2"}, {0, 1, "0"}, {2, 3, "5"}, {1, 2, "2"}};
    for (const auto& c : cases) {
        log::Capture logs;
        DoorRun r;
        // Sets the model directly, since the logged amount depends on it as well as on the door:
        // X2 and X3 give 2 and 5 on models 1 and 2, and X1 gives 0 on model 0.
        r.rig().currentGun = c.gun;
        r.door("Pair/Left").yearAddInt = c.number;
        r.runInto("Pair/Left");
        EXPECT_EQ(logs.count(c.amount), 1) << "model " << c.gun << " through X" << c.number;
        EXPECT_EQ(logs.count(std::string(c.amount) + "Coroutine"), 0) << "not yet: the rise runs next frame";
    }
}

TEST(DoorContact, OneDoorOfAPairClosesTheOtherEvenIfTheRigSteersIntoIt) {
    DoorRun r;
    r.rig().currentPower = 10;
    r.door("Pair/Left").yearAddInt = 2;
    r.door("Pair/Right").doorType = DoorType::Add;
    // A number this large makes a second contact unmistakable: 10 doubled is 20, and the right
    // door would make it 120.
    r.door("Pair/Right").yearAddInt = 100;
    // Counted after the fixture's start-up, so that only taps from here on are compared.
    const auto taps = r.g.world.outbox().byService("haptics").size();

    r.runInto("Pair/Left");
    EXPECT_FALSE(r.open("Pair/Left"));
    EXPECT_FALSE(r.open("Pair/Right"));
    r.runInto("Pair/Right");
    r.g.world.runFor(0.5);
    EXPECT_EQ(r.rig().currentPower, 20);
    // One tap for the gate, one for the model change it brought.
    EXPECT_EQ(r.g.world.outbox().byService("haptics").size(), taps + 2);
}

TEST(DoorContact, UnpairedDoorsCloseEachOtherOnlyAtExactlyTheSameDepth) {
    DoorRun r;
    r.runInto("LoneLeft");
    // Both doors stand at z 10, so contact with one closes the other although they share no parent
    // pair.
    EXPECT_FALSE(r.open("LoneRight"));
    EXPECT_TRUE(r.open("Pair/Left")) << "doors elsewhere stay open";

    r.runInto("Near");
    EXPECT_FALSE(r.open("Near"));
    // A difference of 0.001 in depth is enough to keep this door open.
    EXPECT_TRUE(r.open("NearOff"));
}

TEST(DoorContact, AWeaponDoorChangesNothingAndSaysSoOnce) {
    log::Capture logs;
    DoorRun r;
    r.rig().currentPower = 10;
    r.door("LoneLeft").doorType = DoorType::GunAmountDoor;
    r.door("Near").doorType = DoorType::GunAmountDoor;
    r.runInto("LoneLeft");
    r.runInto("Near");
    // Leaves time for a delayed rise to show itself before the power and the log are checked.
    r.g.world.runFor(0.3);
    EXPECT_EQ(r.rig().currentPower, 10);
    // Two weapon doors were hit, so the message is limited to one for both, not one for each.
    EXPECT_EQ(logs.countContaining("weapon door"), 1);
    EXPECT_EQ(logs.countContaining("Coroutine"), 0);
}

}  // namespace
}  // namespace ys
