#pragma once

#include <vector>

#include "platform/input/InputSource.h"

union SDL_Event;

namespace ys {

class InputRecording;

/// The window's input: the window loop hands it every SDL event it polls, and the input system
/// reads what they said at the next frame. Mouse events SDL makes up from touches (and touches
/// it makes up from the mouse) are dropped, so a finger counts once.
class SdlInput : public InputSource {
  public:
    /// Keeps what the event says about the left mouse button, the mouse position, fingers and
    /// key presses (not key repeats); ignores every other event.
    void handle(const SDL_Event& event);

    /// Positions become pixels of the Device's screen size (which the window keeps equal to the
    /// drawable size the UI is laid out in): fingers come as 0..1 of the window, mouse positions
    /// are scaled from window to drawable pixels.
    void poll(World& world, std::vector<InputEvent>& out) override;

    /// Writes everything delivered from now on to `recording` (null: no longer), as the input
    /// system receives it: screen pixels, at the frame that samples it.
    void recordTo(InputRecording* recording) { recording_ = recording; }

  private:
    struct Pending {
        InputEvent event;
        /// Position is 0..1 of the window, not pixels.
        bool normalised = false;
    };
    std::vector<Pending> pending_;
    InputRecording* recording_ = nullptr;
};

}  // namespace ys
