#pragma once

#include <functional>

#include "platform/core/Time.h"

union SDL_Event;

namespace ys {

class Renderer;
class Window;
class World;

/// The length of a frame that measured `seconds` of real time: never negative, never more than
/// `maxSeconds` (a stall, a breakpoint or a dragged window must not fling the game forward),
/// rounded to whole ticks.
Ticks realFrameTicks(double seconds, double maxSeconds);
/// How long to sleep after a frame that took `busySeconds` so frames start `1 / framesPerSecond`
/// apart; 0 when the frame already took that long or there is no target.
double frameSleepSeconds(double busySeconds, int framesPerSecond);

/// Runs a World in a window frame after frame: polls SDL events (each goes to `onEvent`, where
/// input picks it up), runs the frame with the real elapsed time (or the fixed frame time),
/// lets the renderer draw, calls `afterDraw` (screenshots read the frame there), swaps, and
/// sleeps to honour the World's target frame rate.
///
/// The app going to the background or the window being minimised pauses the World
/// (appPaused(true)) and stops running frames until it comes back (appPaused(false)); the time
/// away is not counted. Closing the window ends the loop with appQuit().
class RealTimeLoop {
  public:
    RealTimeLoop(World& world, Window& window, Renderer* renderer);

    /// Every SDL event polled, before the loop looks at it.
    std::function<void(const SDL_Event&)> onEvent;
    /// After the frame is drawn, before the buffers swap.
    std::function<void()> afterDraw;
    /// Asked after every frame; true ends the loop (with appQuit).
    std::function<bool()> shouldStop;

    /// Fixed frame time (one frame at the target rate) and no sleeping: for offscreen runs.
    void setFixedStep(bool on) { fixedStep_ = on; }
    /// Longest frame counted, in seconds (0.1 by default).
    void setMaxFrameSeconds(double seconds) { maxFrameSeconds_ = seconds; }

    /// Runs until the window closes or `shouldStop` says so.
    void run();
    /// Handles pending events and, unless paused, runs one frame. False once quitting.
    bool runOnce();
    [[nodiscard]] bool paused() const { return paused_; }

  private:
    void handle(const SDL_Event& event);
    void setPaused(bool paused);

    World* world_;
    Window* window_;
    Renderer* renderer_;
    bool fixedStep_ = false;
    double maxFrameSeconds_ = 0.1;
    bool paused_ = false;
    bool quit_ = false;
    bool quitSent_ = false;
    /// Performance-counter reading at the start of the previous frame; 0 before the first.
    unsigned long long lastFrameStart_ = 0;
};

}  // namespace ys
