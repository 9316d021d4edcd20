#pragma once

#include "platform/core/Component.h"
#include "platform/sequence/Sequence.h"

namespace ys {

/// A component that runs timed sequences of its own: every game component, and the engine's
/// where a step takes time. The sequences live in the World's sequencer, so this sits above
/// the plain Component of the scene graph.
class Behaviour : public Component {
  public:
    /// Starts a timed sequence owned by this component: it runs at once up to its first wait,
    /// keeps running while this component is disabled and ends when this object is deactivated
    /// or destroyed.
    SequenceHandle startSequence(Sequence sequence);
    /// Stops a run this component started, if it is still going.
    void stopSequence(SequenceHandle handle);
    /// Stops `previous` if it is still going, then starts `sequence`; returns the new run.
    SequenceHandle restartSequence(SequenceHandle previous, Sequence sequence);
    [[nodiscard]] bool isRunning(SequenceHandle handle) const;
};

}  // namespace ys
