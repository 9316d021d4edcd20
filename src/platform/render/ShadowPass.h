#pragma once

#include "platform/core/Math.h"
#include "platform/render/FrameView.h"
#include "platform/render/GlHandle.h"
#include "platform/render/RenderStats.h"
#include "platform/render/ShaderProgram.h"

namespace ys {

class MeshPass;

/// The shadow map: the depth of the opaque shapes as the scene's light sees them, over the
/// stretch of track in front of the camera. The mesh pass looks it up to darken what lies
/// behind them.
class ShadowPass {
  public:
    static constexpr int kSize = 2048;
    /// Half the side of the square the map covers, and how far ahead of the camera its centre
    /// lies: the stretch of track the player is looking at.
    static constexpr float kRadius = 28.0f;
    static constexpr float kAhead = 20.0f;

    ShadowPass();

    /// Draws the map for this frame; leaves the framebuffer binding and viewport to the next
    /// pass. Returns false when this GL has no depth target for shadows: the frame is then
    /// drawn without them, and the caller should stop asking.
    bool draw(const FrameView& view, const Vec3& lightDirection, MeshPass& meshes, RenderStats& stats);
    /// No shadows this frame.
    void skip() { on_ = false; }

    /// Whether this frame has a map to look up.
    [[nodiscard]] bool on() const { return on_; }
    /// The depth texture, set to compare against a depth when sampled.
    [[nodiscard]] GLuint depthTexture() const { return depth_.id(); }
    [[nodiscard]] const Mat4& lightViewProjection() const { return lightViewProjection_; }

  private:
    bool make();

    ShaderProgram program_;
    GlTexture depth_;
    GlFramebuffer fbo_;
    Mat4 lightViewProjection_{1.0f};
    bool on_ = false;
};

}  // namespace ys
