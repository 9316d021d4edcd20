#pragma once

#include "platform/render/GlHandle.h"
#include "platform/render/Image.h"
#include "platform/render/ShaderProgram.h"

namespace ys {

/// Where a frame's 3D scene is drawn: an offscreen framebuffer with a depth buffer (and
/// multisampled, smaller than the window, or to be smoothed as asked) that is resolved,
/// stretched or smoothed into the window when the scene is done. Remakes its buffers when a size or the
/// sample count changes.
class RenderTarget {
  public:
    /// Makes no GL object but a vertex array; its programs are built on first use.
    RenderTarget();

    /// Binds the framebuffer to draw a scene of `sceneWidth` x `sceneHeight` pixels into, for a
    /// window of `width` x `height`. Returns false when this GL cannot make a multisampled
    /// target: the scene is then drawn without samples, and the caller should stop asking.
    bool begin(int width, int height, int sceneWidth, int sceneHeight, int samples);
    /// Binds the window's own framebuffer, for a frame without a 3D scene: nothing to resolve,
    /// stretch or smooth.
    void beginWindow(int width, int height);
    /// Brings the scene into the window's framebuffer (resolved, stretched, smoothed) and binds
    /// that.
    /// Leaves depth testing, blending and face culling off.
    void finish();

    /// How many of the window's bottom rows the frame's UI will cover with opaque quads: a scene
    /// drawn offscreen leaves them out, both its own pixels there and the copy to the window.
    void setCoveredRows(int rows) { coveredRows_ = rows; }

    /// Whether a scene drawn without multisampling has its stair-stepped edges smoothed on its
    /// way to the window, in one full-screen pass.
    void setSmoothEdges(bool on) { smoothEdges_ = on; }
    [[nodiscard]] bool smoothEdges() const { return smoothEdges_; }

    /// Whether the copy of the scene to the window is handed to the GL at once, before what
    /// follows it (the screen's UI) is set up.
    void setFlushAfterCopy(bool on) { flushAfterCopy_ = on; }

    /// The window's framebuffer as an image, top row first and fully opaque.
    [[nodiscard]] static Image readWindow(int width, int height);

  private:
    bool makeMultisampled(int samples);
    void makeSingle();
    /// Draws the single target's picture over the whole window with `program`.
    void present(ShaderProgram& program);

    GlVertexArray emptyVao_;
    // Drawn with programs of our own rather than blitted: the GL's blit builds its own shader
    // on first use, which Mesa's software GL compiles anew at every start (about 60 ms), while
    // ours come from the shader cache.
    ShaderProgram stretch_;
    ShaderProgram smooth_;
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
    bool flushAfterCopy_ = false;
    int coveredRows_ = 0;
    enum class Drawing { Window, Multisampled, Single };
    /// Where the frame in progress is drawn.
    Drawing drawing_ = Drawing::Window;
};

}  // namespace ys
