#pragma once

namespace ys {

/// Names for the values of a game enum, so scene files can write `"doorType": "Divide"`.
/// A game enum specialises it next to its declaration:
///
///     template <> struct ys::EnumNames<DoorType> {
///         static constexpr std::pair<DoorType, std::string_view> names[] = {
///             {DoorType::Multiply, "Multiply"}, {DoorType::Divide, "Divide"}, ...};
///     };
template <class E>
struct EnumNames;

}  // namespace ys
