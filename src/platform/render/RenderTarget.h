#pragma once

#include "platform/render/GlHandle.h"
#include "platform/render/Image.h"

namespace ys {

/// Where a frame is drawn: a multisampled offscreen framebuffer, resolved into the window's
/// framebuffer when the frame is done, or the window's framebuffer itself without
/// multisampling. Remakes its buffers when the size or sample count changes.
class RenderTarget {
  public:
    /// Binds the framebuffer to draw this frame into. Returns false when this GL cannot make a
    /// multisampled target: the frame then goes straight to the window, and the caller should
    /// stop asking for samples.
    bool begin(int width, int height, int samples);
    /// Copies a multisampled frame into the window's framebuffer and binds that again.
    void finish();

    /// The window's framebuffer as an image, top row first and fully opaque.
    [[nodiscard]] static Image readWindow(int width, int height);

  private:
    void make(int width, int height, int samples);

    GlFramebuffer msaaFbo_;
    GlRenderbuffer msaaColor_;
    GlRenderbuffer msaaDepth_;
    // A multisampled buffer can only be resolved into one of the same format, which the
    // window's own framebuffer need not have: resolve here first, then copy to the window.
    GlFramebuffer resolveFbo_;
    GlRenderbuffer resolveColor_;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    /// The frame in progress is drawn into the multisampled buffer.
    bool multisampled_ = false;
};

}  // namespace ys
