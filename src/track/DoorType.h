#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/scene/References.h"

namespace ys {

/// What a gate does to the rig's power when the rig runs through it.
enum class DoorType : std::int32_t {
    Multiply = 0,
    Divide = 1,
    Add = 2,
    Substract = 3,
    /// The weapon door: leaves the power alone, as the rig has no companion guns to bring out.
    GunAmountDoor = 4,
};

template <>
struct EnumNames<DoorType> {
    static constexpr std::pair<DoorType, std::string_view> names[] = {
        {DoorType::Multiply, "Multiply"},
        {DoorType::Divide, "Divide"},
        {DoorType::Add, "Add"},
        {DoorType::Substract, "Substract"},
        {DoorType::GunAmountDoor, "GunAmountDoor"}};
};

}  // namespace ys
