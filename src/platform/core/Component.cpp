#include "platform/core/Component.h"

#include "platform/core/SceneObject.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/world/World.h"

namespace ys {

Transform& Component::transform() const {
    return object_->transform();
}

World& Component::world() const {
    return object_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !object_->isBeingDestroyed() && object_->activeInHierarchy();
}

std::string_view Component::typeName() const {
    return world().registry().nameOf(*this);
}

SequenceHandle Component::startSequence(Sequence sequence) {
    // An inactive or dying owner could never be resumed; the run would only leak.
    if (!object_->activeInHierarchy() || object_->isBeingDestroyed()) return {};
    return world().sequences().start(this, std::move(sequence));
}

void Component::stopSequence(SequenceHandle handle) {
    world().sequences().stop(handle);
}

SequenceHandle Component::restartSequence(SequenceHandle previous, Sequence sequence) {
    stopSequence(previous);
    return startSequence(std::move(sequence));
}

bool Component::isRunning(SequenceHandle handle) const {
    return world().sequences().isRunning(handle);
}

}  // namespace ys
