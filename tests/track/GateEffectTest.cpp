/*
 * Checks the arithmetic of doors without loading a scene: gateEffect takes a door's kind, number
 * and months flag with the current power and gun model, and gives the new power, an amount and a
 * direction of change. The tables of cases go through expectCases, which compares all three
 * results. A separate table checks the clamping in saturatedPower directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <span>

#include "track/GateEffect.h"

namespace ys {
namespace {

// The direction follows the kind of door and not the outcome: adding -3 to a power of 2 gives -1
// and is still a Rise.
constexpr PowerChange kRise = PowerChange::Rise;
constexpr PowerChange kFall = PowerChange::Fall;
constexpr PowerChange kNone = PowerChange::None;

// The tables fill this by position: kind, number, months, power and gun, then the expected power,
// amount and change in the inner braces.
struct GateCase {
    DoorType kind;
    int number;
    bool months;
    int power, gun;
    GateEffect effect;
};

void expectCases(const char* what, std::span<const GateCase> cases) {
    // Non-fatal checks let one run report every wrong row, and the messages carry the inputs
    // because the rows have no names.
    for (const GateCase& c : cases) {
        const GateEffect got = gateEffect(c.kind, c.number, c.months, c.power, c.gun);
        EXPECT_EQ(got.power, c.effect.power)
            << what << ": power " << c.power << ", number " << c.number << ", model " << c.gun;
        EXPECT_EQ(got.amount, c.effect.amount)
            << what << ": power " << c.power << ", number " << c.number << ", model " << c.gun;
        EXPECT_EQ(got.change, c.effect.change) << what << ": number " << c.number;
    }
}

// The expected amounts follow (number - 1) * max(gun, 1) + 1, except that a number of 1 is worth
// 0. Number 3 with model 2 gives 2 * 2 + 1 = 5, and number 0 with model 2 gives -2 + 1 = -1. Model
// 0 counts as 1 in the product, so number 3 gives 3.
TEST(GateEffect, MultiplyScalesThePowerAndIsWorthModelsByTheCurrentOne) {
    const GateCase cases[] = {
        {DoorType::Multiply, 2, false, 12, 0, {24, 2, kRise}},
        // One model up per step of the number above one, from the model held.
        {DoorType::Multiply, 3, false, 10, 2, {30, 5, kRise}},
        {DoorType::Multiply, 2, false, 10, 1, {20, 2, kRise}},
        {DoorType::Multiply, 4, false, 10, 3, {40, 10, kRise}},
        // Times one changes nothing and is worth nothing, whatever the model.
        {DoorType::Multiply, 1, false, 12, 0, {12, 0, kRise}},
        {DoorType::Multiply, 1, false, 12, 4, {12, 0, kRise}},
        // Months only count for adding and subtracting.
        {DoorType::Multiply, 3, true, 10, 0, {30, 3, kRise}},
        {DoorType::Multiply, 0, false, 12, 0, {0, 0, kRise}},
        {DoorType::Multiply, 0, false, 12, 2, {0, -1, kRise}},
        {DoorType::Multiply, 4, false, -3, 0, {-12, 4, kRise}},
        {DoorType::Multiply, -2, false, 5, 1, {-10, -2, kRise}},
    };
    expectCases("multiply", cases);
}

// The amount is the models lost, gun - gun / number in whole numbers: model 5 divided by 2 keeps 2
// and loses 3, while model 4 divided by -2 gives 4 + 2 = 6. The months flag changes nothing here,
// so 20 / 4 is 5 with it set. A zero number leaves the power as it was, with an amount of 0.
TEST(GateEffect, DivideTruncatesTowardZeroAndTakesModelsAway) {
    const GateCase cases[] = {
        {DoorType::Divide, 3, false, 10, 0, {3, 0, kFall}},
        {DoorType::Divide, 3, false, -5, 0, {-1, 0, kFall}},
        {DoorType::Divide, 4, true, 20, 0, {5, 0, kFall}},
        {DoorType::Divide, 2, false, 60, 5, {30, 3, kFall}},
        {DoorType::Divide, 3, false, 70, 6, {23, 4, kFall}},
        {DoorType::Divide, -2, false, 9, 4, {-4, 6, kFall}},
        // A number set to zero after the door's set-up: nothing to divide by.
        {DoorType::Divide, 0, false, 10, 3, {10, 0, kFall}},
    };
    expectCases("divide", cases);
}

// With months set, the power moves by number / 12, cut toward zero: 18 adds 1, 6 adds nothing and
// -18 takes 1 away. The amount stays the full number, 18 and not 1. For subtraction it keeps the
// number's own sign, and the Fall carries the direction.
TEST(GateEffect, AddAndSubtractApplyAWholeTwelfthOfMonthsButPassOnTheNumber) {
    const GateCase cases[] = {
        {DoorType::Add, 5, false, 10, 0, {15, 5, kRise}},
        {DoorType::Add, 6, true, 10, 0, {10, 6, kRise}},
        {DoorType::Add, 12, true, 10, 0, {11, 12, kRise}},
        {DoorType::Add, 18, true, 10, 0, {11, 18, kRise}},
        {DoorType::Add, 25, true, 10, 3, {12, 25, kRise}},
        {DoorType::Add, -18, true, 10, 0, {9, -18, kRise}},
        {DoorType::Add, -3, false, 2, 0, {-1, -3, kRise}},
        {DoorType::Add, 0, false, 7, 0, {7, 0, kRise}},
        {DoorType::Substract, 4, false, 10, 0, {6, 4, kFall}},
        {DoorType::Substract, 50, false, 10, 2, {-40, 50, kFall}},
        {DoorType::Substract, 30, true, 10, 0, {8, 30, kFall}},
        {DoorType::Substract, 11, true, 10, 0, {10, 11, kFall}},
        {DoorType::Substract, 10, false, 10, 0, {0, 10, kFall}},
    };
    expectCases("add / subtract", cases);
}

// The true results need more than an int: 3000000 * 1000 is 3000000000, and INT_MIN / -1 is one
// above INT_MAX. The amount is held to the range too: INT_MAX with model 3 would be worth about
// three times INT_MAX.
TEST(GateEffect, ResultsBeyondTheIntRangeStopAtItsEnds) {
    const GateCase cases[] = {
        {DoorType::Multiply, 1000, false, 3000000, 0, {INT_MAX, 1000, kRise}},
        {DoorType::Multiply, 1000, false, -3000000, 0, {INT_MIN, 1000, kRise}},
        {DoorType::Multiply, -2, false, INT_MIN, 0, {INT_MAX, -2, kRise}},
        {DoorType::Multiply, INT_MAX, false, 2, 3, {INT_MAX, INT_MAX, kRise}},
        {DoorType::Multiply, INT_MIN, false, 1, 2, {INT_MIN, INT_MIN, kRise}},
        {DoorType::Divide, -1, false, INT_MIN, 0, {INT_MAX, 0, kFall}},
        {DoorType::Add, 1, false, INT_MAX, 0, {INT_MAX, 1, kRise}},
        {DoorType::Add, INT_MIN, false, -1, 0, {INT_MIN, INT_MIN, kRise}},
        {DoorType::Add, INT_MAX, true, INT_MAX, 0, {INT_MAX, INT_MAX, kRise}},
        {DoorType::Substract, 1, false, INT_MIN, 0, {INT_MIN, 1, kFall}},
        {DoorType::Substract, INT_MIN, false, 0, 0, {INT_MAX, INT_MIN, kFall}},
        {DoorType::Substract, INT_MAX, false, -2, 0, {INT_MIN, INT_MAX, kFall}},
    };
    expectCases("saturation", cases);
}

// The LL suffix makes the additions next to the limits run in long long; in plain int they would
// overflow before the call.
TEST(GateEffect, SaturatedPowerKeepsWhatFitsAndStopsTheRestAtTheEnds) {
    const struct {
        long long value;
        int power;
    } cases[] = {
        {0, 0},
        {-42, -42},
        {INT_MAX, INT_MAX},
        {INT_MAX + 1LL, INT_MAX},
        {INT_MIN, INT_MIN},
        {INT_MIN - 1LL, INT_MIN},
        {LLONG_MAX, INT_MAX},
        {LLONG_MIN, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(saturatedPower(c.value), c.power) << c.value;
}

// Unlike adding and subtracting, this kind does not pass its number on: 24 with months set still
// gives an amount of 0.
TEST(GateEffect, AWeaponDoorLeavesThePowerAlone) {
    const GateCase cases[] = {
        {DoorType::GunAmountDoor, 3, false, 10, 2, {10, 0, kNone}},
        {DoorType::GunAmountDoor, 24, true, -7, 0, {-7, 0, kNone}},
        {DoorType::GunAmountDoor, 0, false, INT_MAX, 0, {INT_MAX, 0, kNone}},
    };
    expectCases("weapon door", cases);
}

}  // namespace
}  // namespace ys
