#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace ys {

/// The scene's sun: a directional light shining along its object's forward, plus a soft
/// ambient that fades from `ambientSky` on faces turned up to `ambientGround` on faces turned
/// down, so every side of a shape reads. Scenes without one get a light from above, behind the
/// viewer's right shoulder.
class Light : public Component {
  public:
    Color color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 0.55f;
    Color ambientSky{0.54f, 0.56f, 0.62f, 1.0f};
    Color ambientGround{0.34f, 0.32f, 0.38f, 1.0f};

    static void describe(Fields<Light>& f) {
        f.field("color", &Light::color, "Colour of the sunlight, which shines along the object's forward")
            .field("intensity", &Light::intensity, "Strength of the sunlight")
            .field("ambientSky", &Light::ambientSky, "Ambient light on faces turned up")
            .field("ambientGround", &Light::ambientGround, "Ambient light on faces turned down");
    }
};

}  // namespace ys
