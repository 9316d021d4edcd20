#pragma once

#include <string_view>

namespace ys {

class Store;
class World;

// The player's own settings, chosen on the start screen and kept in the store as ints: 1 for
// on, 0 for off. Anything else found there (another number, a float, a text written by a tool)
// reads as the setting's default, so a damaged value never turns a setting on or off by itself.

/// Store key of the haptics switch; on unless the player turned it off.
inline constexpr std::string_view kHapticsKey = "Haptics";
/// Store key of reduced motion; off unless the player turned it on.
inline constexpr std::string_view kReducedMotionKey = "ReducedMotion";

/// Taps of the vibration motor are wanted.
[[nodiscard]] bool hapticsOn(const Store& store);
void setHapticsOn(Store& store, bool on);

/// The player asked for less movement on the screen: no zoom of the view, no roll of the rig,
/// labels that swell without a wobble.
[[nodiscard]] bool reducedMotion(const Store& store);
/// The same, from the World's store.
[[nodiscard]] bool reducedMotion(World& world);
void setReducedMotion(Store& store, bool on);

}  // namespace ys
