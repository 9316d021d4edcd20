#pragma once

#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// The follow camera: keeps its starting offset from the rig, within its own sideways bound.
class CameraScript : public Behaviour {
  public:
    /// Rig position minus camera position, taken when the camera is created.
    Vec3 offset{0.0f};
    /// The rig.
    Transform* target = nullptr;
    float followSpeed = 0.0f;
    float xClamp = 0.0f;

    static void describe(Fields<CameraScript>& f) {
        f.field("offset", &CameraScript::offset)
            .field("target", &CameraScript::target,
                   "The transform followed (the rig), at the offset it had when the camera was created")
            .field("followSpeed", &CameraScript::followSpeed)
            .field("xClamp", &CameraScript::xClamp);
    }

    void created() override;
    void beforeFirstFrame() override;
    void afterFrame() override;
};

}  // namespace ys
