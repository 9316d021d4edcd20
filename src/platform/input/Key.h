#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ys {

/// Keyboard keys the game and the developer keys use: letters, digits and a few named keys.
// clang-format off
enum class Key : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Enter, Escape, Backspace, Tab, Left, Right, Up, Down,
};
// clang-format on

inline constexpr int kKeyCount = static_cast<int>(Key::Down) + 1;

/// "A".."Z", "0".."9", "Space", "Enter", "Escape", "Backspace", "Tab", "Left", "Right", "Up",
/// "Down"; letters in either case.
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);

}  // namespace ys
