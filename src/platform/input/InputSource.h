#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Key.h"

namespace ys {

class World;

/// One thing that happened on an input device, in the order it happened.
struct InputEvent {
    enum class Kind : std::uint8_t { PointerDown, PointerMove, PointerUp, KeyDown };
    /// The pointer id of the mouse; touches use their finger ids (never this value).
    static constexpr std::int64_t kMouse = -1;

    Kind kind = Kind::PointerMove;
    std::int64_t pointer = kMouse;
    /// Screen pixels, x right, y down, origin at the top-left corner.
    Vec2 position{0.0f, 0.0f};
    Key key = Key::A;
};

/// Where input comes from: the window's SDL events, a script, the bot.
class InputSource {
  public:
    InputSource() = default;
    virtual ~InputSource() = default;
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    /// Appends to `out` what happened since the last call, up to the frame being sampled
    /// (`world.now()` is that frame's time).
    virtual void poll(World& world, std::vector<InputEvent>& out) = 0;
};

}  // namespace ys
