/*
 * Forwards to the owning object, so object_ must be set before either call.
 */
#include "platform/core/Component.h"

#include "platform/core/SceneObject.h"

namespace ys {

Transform& Component::transform() const {
    return object_->transform();
}

World& Component::world() const {
    return object_->world();
}

}  // namespace ys
