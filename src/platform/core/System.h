#pragma once

#include "platform/core/Time.h"

namespace ys {

class SceneObject;
class World;

/// An engine subsystem with a place in the frame (input, physics, rendering). The World calls
/// each stage in the fixed frame order of doc/frame_order.md, systems in the order added.
class System {
  public:
    System() = default;
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    /// Step 1: sample input for this frame.
    virtual void sampleInput(World& /*world*/) {}
    /// Step 2: advance the simulation by `dt` and deliver what happened in the step.
    virtual void step(World& /*world*/, Ticks /*dt*/) {}
    /// Step 6: draw the frame.
    virtual void render(World& /*world*/) {}
    /// An object (and with it every descendant) stopped being active in the hierarchy.
    virtual void objectDeactivated(SceneObject& /*object*/) {}
    /// An object is about to be freed; drop every pointer to it.
    virtual void objectDestroyed(SceneObject& /*object*/) {}
};

}  // namespace ys
