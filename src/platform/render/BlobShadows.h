#pragma once

#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FrameView.h"
#include "platform/render/GlHandle.h"
#include "platform/render/Mesh.h"
#include "platform/render/ShaderProgram.h"

namespace ys {

/// A soft dark disc lying on a surface: the cheap tier's shadow of one small shape.
struct Blob {
    /// On the surface, under the shape and pushed along the light as its shadow would be.
    Vec3 centre{0.0f};
    float radius = 0.0f;
    /// How dark the middle is, 0..1; fainter the higher the shape stands over the surface.
    float strength = 0.0f;
};

/// Where the discs go: under every small shape in `shapes` (world boxes of the opaque shapes)
/// that stands within kMaxHeight over a broad flat-topped one (a stretch of track, the ground),
/// and no farther ahead of the camera than the shadow map reaches. The rig, the enemies and the
/// scenery are small; what they stand on is broad.
/// `broad` is scratch, kept by the caller to spare the allocations.
void placeBlobs(std::span<const Aabb> shapes, const FrameView& view, const Vec3& lightDirection,
                std::vector<Blob>& blobs, std::vector<Aabb>& broad);

/// The discs, drawn over the opaque scene in two draws: each disc lowers the framebuffer's
/// alpha where it falls (the darkest disc wins, so overlapping discs never stack up), then one
/// full-screen pass darkens the colour by that alpha and puts the alpha back to 1.
class BlobShadows {
  public:
    /// Over this height a shape throws no disc; under it the disc fades with height.
    static constexpr float kMaxHeight = 4.0f;
    /// The widest a shape can be and still throw a disc, and the narrowest a surface can be and
    /// still take them, in world units on each side.
    static constexpr float kSmallest = 2.0f;
    static constexpr float kStrength = 0.45f;

    BlobShadows();

    /// Draws `blobs` into the bound target, whose opaque pixels must have alpha 1; returns the
    /// number of draws.
    int draw(std::span<const Blob> blobs, const FrameView& view);

  private:
    ShaderProgram discs_;
    ShaderProgram darken_;
    GlVertexArray vao_;
    GlBuffer corners_;
    GlBuffer instances_;
    GlVertexArray emptyVao_;
};

}  // namespace ys
