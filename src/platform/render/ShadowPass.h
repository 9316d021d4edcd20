#pragma once

#include "platform/core/Math.h"
#include "platform/render/FrameView.h"
#include "platform/render/GlHandle.h"
#include "platform/render/RenderStats.h"
#include "platform/render/ShaderProgram.h"

namespace ys {

class MeshPass;

/// The shadow map: the depth of the opaque shapes as the scene's light sees them, over what the
/// camera sees of the nearer stretch of track. The mesh pass looks it up to darken what lies
/// behind them.
class ShadowPass {
  public:
    /// How far in front of the camera shadows fall; past it the track is small enough that
    /// nobody misses them.
    static constexpr float kDistance = 50.0f;

    ShadowPass();

    /// The side of the map in texels (2048 by default); it is remade on the next draw.
    void setSize(int texels);
    [[nodiscard]] int size() const { return size_; }

    /// Draws the map for this frame from the casters the mesh pass has near the view; leaves
    /// the framebuffer binding and viewport to the next pass. Returns false when this GL has no
    /// depth target for shadows: the frame is then drawn without them, and the caller should
    /// stop asking.
    bool draw(const FrameView& view, const Vec3& lightDirection, MeshPass& meshes, RenderStats& stats);
    /// No shadows this frame.
    void skip() { on_ = false; }

    /// Whether this frame has a map to look up.
    [[nodiscard]] bool on() const { return on_; }
    /// The depth texture, set to compare against a depth when sampled.
    [[nodiscard]] GLuint depthTexture() const { return depth_.id(); }
    [[nodiscard]] const Mat4& lightViewProjection() const { return lightViewProjection_; }
    /// The side of one texel of this frame's map in world units.
    [[nodiscard]] float worldTexel() const { return worldTexel_; }

  private:
    bool make();
    /// Fits the light's view around what the camera sees within kDistance and picks the casters.
    void fit(const FrameView& view, const Vec3& lightDirection, MeshPass& meshes);

    ShaderProgram program_;
    GlTexture depth_;
    GlFramebuffer fbo_;
    Mat4 lightViewProjection_{1.0f};
    float worldTexel_ = 0.0f;
    int size_ = 2048;
    int madeSize_ = 0;
    bool on_ = false;
};

}  // namespace ys
