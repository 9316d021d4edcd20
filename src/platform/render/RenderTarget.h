#pragma once

#include "platform/render/GlHandle.h"
#include "platform/render/Image.h"
#include "platform/render/ShaderProgram.h"

namespace ys {

/// Where a frame's 3D scene is drawn: the window's framebuffer itself, or an offscreen one
/// (multisampled, smaller than the window, or to be smoothed) that is resolved, stretched or
/// smoothed into the window when the scene is done. Remakes its buffers when a size or the
/// sample count changes.
class RenderTarget {
  public:
    RenderTarget();

    /// Binds the framebuffer to draw a scene of `sceneWidth` x `sceneHeight` pixels into, for a
    /// window of `width` x `height`. Returns false when this GL cannot make a multisampled
    /// target: the scene is then drawn without samples, and the caller should stop asking.
    bool begin(int width, int height, int sceneWidth, int sceneHeight, int samples);
    /// Brings the scene into the window's framebuffer (resolved, stretched, smoothed) and binds
    /// that.
    void finish();

    /// Whether a scene drawn without multisampling has its stair-stepped edges smoothed on its
    /// way to the window, in one full-screen pass.
    void setSmoothEdges(bool on) { smoothEdges_ = on; }

    /// The window's framebuffer as an image, top row first and fully opaque.
    [[nodiscard]] static Image readWindow(int width, int height);

  private:
    bool makeMultisampled(int samples);
    void makeSingle();
    /// Draws the single target's picture over the whole window with `program`.
    void present(ShaderProgram& program);

    ShaderProgram smooth_;
    GlVertexArray emptyVao_;
    GlFramebuffer msaaFbo_;
    GlRenderbuffer msaaColor_;
    GlRenderbuffer msaaDepth_;
    // A multisampled buffer can only be resolved into one of the same format, which the
    // window's own framebuffer need not have: resolve here first, then copy to the window. The
    // same picture, with a depth buffer of its own, holds a scene drawn smaller than the window
    // or to be smoothed; it is a texture, so a full-screen pass can read it.
    GlFramebuffer singleFbo_;
    GlTexture singleColor_;
    GlRenderbuffer singleDepth_;
    int width_ = 0;
    int height_ = 0;
    int sceneWidth_ = 0;
    int sceneHeight_ = 0;
    int msaaSamples_ = 0;
    int msaaWidth_ = 0;
    int msaaHeight_ = 0;
    int singleWidth_ = 0;
    int singleHeight_ = 0;
    bool smoothEdges_ = false;
    enum class Drawing { Window, Multisampled, Single };
    /// Where the frame in progress is drawn.
    Drawing drawing_ = Drawing::Window;
};

}  // namespace ys
