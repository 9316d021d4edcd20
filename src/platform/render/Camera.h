#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"

namespace ys {

/// A perspective camera looking along its object's forward (+z), x to the right on screen.
///
/// Coordinates: screen points are window pixels, x right from the left edge, y down from the
/// top edge (as the pointer and the UI give them); viewport points run 0..1, (0, 0) at the
/// bottom left and (1, 1) at the top right. The z of a screen or viewport point is a depth: the
/// distance in front of the camera along its forward axis, in world units.
class Camera : public Component {
  public:
    /// Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 500.0f;
    Color clearColor{0.55f, 0.8f, 1.0f, 1.0f};

    static void describe(Fields<Camera>& f) {
        f.field("fieldOfView", &Camera::fieldOfView, "Vertical field of view, in degrees")
            .field("near", &Camera::nearClip, "Nearest distance drawn, in world units")
            .field("far", &Camera::farClip, "Farthest distance drawn, in world units")
            .field("clearColor", &Camera::clearColor, "The colour behind everything drawn");
    }

    /// The camera the scene is drawn with: the first enabled camera on an active object, in
    /// hierarchy order; null when the scene has none.
    static Camera* main(World& world);

    /// The screen size in pixels the camera maps onto: the Device's screen size, which the
    /// window keeps current (1080 x 1920 headless), so pointer positions and the picture agree.
    void setPixelSize(int width, int height);
    [[nodiscard]] int pixelWidth() const;
    [[nodiscard]] int pixelHeight() const;
    [[nodiscard]] float aspect() const {
        return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
    }

    [[nodiscard]] Mat4 viewMatrix() const;
    [[nodiscard]] Mat4 projectionMatrix() const;

    [[nodiscard]] Vec3 screenToViewport(const Vec3& screen) const;
    [[nodiscard]] Vec3 viewportToScreen(const Vec3& viewport) const;
    /// The world point at the screen point's depth; depth 0 is the camera's own position.
    [[nodiscard]] Vec3 screenToWorld(const Vec3& screenWithDepth) const;
    [[nodiscard]] Vec3 viewportToWorld(const Vec3& viewportWithDepth) const;
    /// The screen point (pixels, y down) of a world point, with its depth in front of the camera.
    [[nodiscard]] Vec3 worldToScreen(const Vec3& world) const;
    [[nodiscard]] Vec3 worldToViewport(const Vec3& world) const;
};

}  // namespace ys
