#pragma once

#include "platform/core/Math.h"

namespace ys {

/// The main camera and world bend of a frame: what every 3D pass projects and bends with.
struct FrameView {
    Mat4 viewProjection{1.0f};
    Vec3 camPos{0.0f};
    Vec3 camForward{0, 0, 1};
    Vec3 camRight{1, 0, 0};
    Vec3 camUp{0, 1, 0};
    float bend = 0.0f;
    /// The picture's height in pixels.
    int screenHeight = 960;
};

/// The scene's light as the mesh and shadow passes use it.
struct SceneLighting {
    /// The way the light travels (from the light into the scene).
    Vec3 direction{0, -1, 0};
    Vec3 color{1.0f};
    Vec3 ambientSky{0.5f};
    Vec3 ambientGround{0.3f};
};

}  // namespace ys
