#include "track/GateEffect.h"

#include <algorithm>
#include <limits>

namespace ys {

int saturatedPower(long long value) {
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

namespace {

/// What a multiply gate is worth to a rig holding model `gun`: nothing for times one, the number
/// itself on the first model, gun × (number − 1) + 1 on any later one.
int multiplyWorth(long long number, long long gun) {
    if (number == 1) return 0;
    if (gun == 0) return static_cast<int>(number);
    return saturatedPower(gun * (number - 1) + 1);
}

}  // namespace

GateEffect gateEffect(DoorType kind, int number, bool months, int power, int gun) {
    // Every step in 64 bits: two ints multiplied, or one less INT_MIN, fit there.
    const long long p = power;
    const long long m = number;
    const long long g = gun;
    const long long step = months ? m / 12 : m;
    switch (kind) {
        case DoorType::Multiply:
            return {saturatedPower(p * m), multiplyWorth(m, g), PowerChange::Rise};
        case DoorType::Divide:
            if (m == 0) return {power, 0, PowerChange::Fall};
            return {saturatedPower(p / m), saturatedPower(g - g / m), PowerChange::Fall};
        case DoorType::Add:
            return {saturatedPower(p + step), number, PowerChange::Rise};
        case DoorType::Substract:
            return {saturatedPower(p - step), number, PowerChange::Fall};
        case DoorType::GunAmountDoor:
            break;
    }
    return {power, 0, PowerChange::None};
}

}  // namespace ys
