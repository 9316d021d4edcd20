#pragma once

#include <array>

#include "platform/core/Math.h"
#include "platform/render/FrameView.h"

namespace ys {

/// A ball around a shape in the unbent world: what culling tests.
struct BoundingSphere {
    Vec3 centre{0.0f};
    float radius = 0.0f;
};

/// What the main camera can show of the bent world: its frustum, cut off at a far distance.
/// A shape is tested where the world bend draws it, not where it stands, so the track curving
/// into view from the side is kept and what the bend pushes off screen is dropped.
class ViewVolume {
  public:
    /// Past this depth in front of the camera nothing is drawn. The bend has pushed nearly all
    /// of the track off screen by then and what is left is a few pixels at the horizon; nearer
    /// than this the finish arch at the far end of a level already shows.
    static constexpr float kFarDistance = 300.0f;

    ViewVolume() = default;
    explicit ViewVolume(const FrameView& view, float farDistance = kFarDistance);

    /// Whether any part of the sphere may be on screen once bent.
    [[nodiscard]] bool sees(const BoundingSphere& sphere) const;
    /// The sphere moved and grown to hold the shape as the bend draws it.
    [[nodiscard]] BoundingSphere bent(const BoundingSphere& sphere) const;
    /// The rectangle of the screen (normalised device x and y: min x, min y, max x, max y) the
    /// bent sphere may cover; the whole plane when it reaches behind the camera.
    [[nodiscard]] Vec4 screenBox(const BoundingSphere& sphere) const;
    /// About how many pixels the sphere's radius spans on screen; infinite once it reaches the
    /// camera.
    [[nodiscard]] float pixelRadius(const BoundingSphere& sphere) const;
    /// Depth of a point in front of the camera, along its forward.
    [[nodiscard]] float depthOf(const Vec3& point) const;

  private:
    FrameView view_;
    /// Left, right, bottom, top, near, far of the projection; normals point inwards.
    std::array<Vec4, 6> planes_{};
    float farDistance_ = kFarDistance;
    /// Pixels per unit of height at depth 1.
    float pixelsAtUnitDepth_ = 0.0f;
};

/// The sphere around a local box after `model` (rotation, scale and translation, no shear).
[[nodiscard]] BoundingSphere sphereAround(const Vec3& localCentre, const Vec3& localHalfSize,
                                          const Mat4& model);

/// The largest scale of `model` along any of its axes; 0 for a shape shrunk to a point.
[[nodiscard]] float largestScale(const Mat4& model);

}  // namespace ys
