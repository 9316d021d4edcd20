#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bot/Observation.h"
#include "platform/core/Math.h"

namespace ys {

class ScriptedInput;

/// One thing the bot's finger did, for the frame it happens in (World::frameCount()).
struct BotTouch {
    enum class Kind : std::uint8_t { Press, Move, Release };
    std::int64_t frame = 0;
    Kind kind = Kind::Press;
    /// Screen pixels, y down.
    Vec2 position{0.0f};
};

/// The bot's finger: it presses, drags and lifts through the engine's input path (a scripted
/// source of the InputSystem), one step in the frame after the bot has looked, as a player's
/// finger would. Steering is relative, as the game's drag is: it holds the finger down and
/// moves it by the sideways distance still to go, lifting and pressing again near the middle
/// when it nears an edge of the screen.
class BotHand {
  public:
    BotHand(ScriptedInput& input, Vec2 screen) : input_(&input), screen_(screen) {}

    /// Moves towards `targetX` (world x of the rig) by at most `widthsPerSecond` screen widths a
    /// second; with no target the finger stays still.
    void steer(const Observation& seen, std::optional<float> targetX, double widthsPerSecond);
    /// Press now; finishTap releases it in the frame after (a tap any button sees).
    void tap(const Observation& seen, Vec2 position);
    /// Releases a tap pressed in the last frame; true when it did (the finger is busy this frame).
    bool finishTap(const Observation& seen);
    /// Lifts the finger if it is down.
    void lift(const Observation& seen);
    [[nodiscard]] bool down() const { return down_; }
    [[nodiscard]] Vec2 screen() const { return screen_; }
    /// A window may change size between frames.
    void setScreen(Vec2 screen) { screen_ = screen; }

    /// Everything the finger did, in order.
    [[nodiscard]] const std::vector<BotTouch>& touches() const { return touches_; }

  private:
    void act(const Observation& seen, BotTouch::Kind kind, Vec2 position);

    ScriptedInput* input_;
    Vec2 screen_;
    bool down_ = false;
    /// A tap's release is still to come in the next frame.
    bool tapping_ = false;
    Vec2 finger_{0.0f};
    std::vector<BotTouch> touches_;
};

}  // namespace ys
