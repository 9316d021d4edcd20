#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace ys {

/// Bends the drawn world sideways with distance, so the track ahead curves away while what is
/// near stays put. Every vertex at depth d in front of the camera is drawn shifted along the
/// camera's right by horizontalBendSize * d * d world units (a vertex at depth 10 with a size of
/// 0.01 moves 1 unit). Only the picture bends: transforms, physics and bounds are untouched.
/// The first enabled WorldBend on an active object is the one in effect.
class WorldBend : public Component {
  public:
    float horizontalBendSize = 0.0f;

    static void describe(Fields<WorldBend>& f) {
        f.field("horizontalBendSize", &WorldBend::horizontalBendSize,
                "How far the drawn world bends sideways: size * depth * depth world units at each depth in "
                "front of the camera");
    }

    /// The sideways offset of a point at `depth` in front of the camera.
    [[nodiscard]] static float offsetAt(float bendSize, float depth) {
        return depth > 0.0f ? bendSize * depth * depth : 0.0f;
    }
};

}  // namespace ys
