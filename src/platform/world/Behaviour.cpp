#include "platform/world/Behaviour.h"

#include "platform/world/World.h"

namespace ys {

SequenceHandle Behaviour::startSequence(Sequence sequence) {
    // An inactive or dying owner could never be resumed; the run would only leak.
    if (!object().activeInHierarchy() || object().isBeingDestroyed()) return {};
    return world().sequences().start(this, std::move(sequence));
}

void Behaviour::stopSequence(SequenceHandle handle) {
    world().sequences().stop(handle);
}

SequenceHandle Behaviour::restartSequence(SequenceHandle previous, Sequence sequence) {
    stopSequence(previous);
    return startSequence(std::move(sequence));
}

bool Behaviour::isRunning(SequenceHandle handle) const {
    return world().sequences().isRunning(handle);
}

}  // namespace ys
