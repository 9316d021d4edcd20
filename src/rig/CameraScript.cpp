#include "rig/CameraScript.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "rig/GunParentScript.h"

namespace ys {

void CameraScript::created() {
    // Parented under the rig in the scene for easy placing, but it must not roll with the rig.
    object().setParent(nullptr, true);
    if (target != nullptr) offset = target->position() - transform().position();
}

void CameraScript::beforeFirstFrame() {
    if (GunParentScript::instance != nullptr) xClamp = GunParentScript::instance->xClamp / 1.3f;
}

void CameraScript::afterFrame() {
    if (target == nullptr) return;
    Vec3 position = target->position() - offset;
    position.x = std::max(-xClamp, std::min(xClamp, position.x));
    transform().setPosition(position);
}

}  // namespace ys
