/*
 * Gives the 3D scene an off-screen framebuffer and brings the result to the window. begin() picks
 * a multisampled or a single-sampled target and binds it, the caller draws, and finish() resolves
 * multisampling if there was any and has present() draw the colour texture over the window.
 * beginWindow() skips all this by binding the window itself. drawing_ remembers which way was
 * taken, and the targets are kept between frames until the size or sample count changes.
 */
#include "platform/render/RenderTarget.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Shaders.h"

namespace ys {

// Framebuffers wait for begin(), the first to know a size.
RenderTarget::RenderTarget()
    : emptyVao_(GlVertexArray::create()),
      stretch_(shaders::kRectVertex, shaders::kStretchFragment),
      smooth_(shaders::kRectVertex, shaders::kSmoothEdgesFragment) {}

// Width and height must be at least 1: they are upper bounds of the clamps, and the height is a
// divisor below. Returns false when multisampling was asked for but could not be had; a
// single-sampled target is then bound and can be drawn to all the same.
bool RenderTarget::begin(int width, int height, int sceneWidth, int sceneHeight, int samples) {
    width_ = width;
    height_ = height;
    sceneWidth_ = std::clamp(sceneWidth, 1, width);
    sceneHeight_ = std::clamp(sceneHeight, 1, height);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    bool ok = true;
    if (samples > 1) {
        if (makeMultisampled(samples)) {
            glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_.id());
            drawing_ = Drawing::Multisampled;
            return true;
        }
        log::line("renderer: no multisampled target here; drawing without multisampling");
        ok = false;
    }
    // Even a scene as large as the window, unsmoothed, is drawn here and copied: the window
    // has no depth buffer of its own (see Window).
    makeSingle();
    glBindFramebuffer(GL_FRAMEBUFFER, singleFbo_.id());
    drawing_ = Drawing::Single;
    // Only scene rows wholly under the bar are left out, so its edge never shows a gap, and
    // one more is kept: the smoothing reads a pixel's neighbours.
    const int hidden = std::clamp(coveredRows_, 0, height_) * sceneHeight_ / height_ - 1;
    // With 101 of 1000 window rows covered and a scene 500 rows high, 101 * 500 / 1000 rounds down
    // to 50, so hidden is 49 and drawing, clears included, is limited to rows 49 and up. With
    // nothing covered hidden is -1 and no scissor is set.
    if (hidden > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, hidden, sceneWidth_, sceneHeight_ - hidden);
    }
    return ok;
}

// Leaves finish() nothing to do, since the frame is already in the window.
void RenderTarget::beginWindow(int width, int height) {
    width_ = width;
    height_ = height;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    drawing_ = Drawing::Window;
}

bool RenderTarget::makeMultisampled(int samples) {
    if (msaaFbo_ && msaaWidth_ == sceneWidth_ && msaaHeight_ == sceneHeight_ && msaaSamples_ == samples)
        return true;
    if (!msaaFbo_) {
        msaaFbo_ = GlFramebuffer::create();
        msaaColor_ = GlRenderbuffer::create();
        msaaDepth_ = GlRenderbuffer::create();
    }
    makeSingle();
    // A renderbuffer can be given storage again, so the same two serve every size. Colour and
    // depth need equal sample counts for a complete framebuffer, and the colour format matches the
    // single target's, as resolving requires.
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_.id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sceneWidth_, sceneHeight_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_.id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, sceneWidth_,
                                     sceneHeight_);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_.id());
    // A failure is recorded as width 0, which never equals sceneWidth_ because begin() clamps that
    // to at least 1, so the early return above cannot hand out an incomplete target.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Remade on the next ask after a failure, which the caller stops making.
    msaaWidth_ = complete ? sceneWidth_ : 0;
    msaaHeight_ = sceneHeight_;
    msaaSamples_ = samples;
    return complete;
}

// Leaves the framebuffer binding changed only when it remakes the target, so begin() binds
// singleFbo_ itself afterwards.
void RenderTarget::makeSingle() {
    if (singleFbo_ && singleWidth_ == sceneWidth_ && singleHeight_ == sceneHeight_) return;
    if (!singleFbo_) {
        singleFbo_ = GlFramebuffer::create();
        singleDepth_ = GlRenderbuffer::create();
    }
    // A texture's storage is fixed once given: each new size takes a new one.
    singleColor_ = GlTexture::create();
    glBindTexture(GL_TEXTURE_2D, singleColor_.id());
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, sceneWidth_, sceneHeight_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Reads past the border repeat the edge pixel; wrapping would let the smoothing mix in the
    // opposite side of the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, singleDepth_.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneWidth_, sceneHeight_);
    glBindFramebuffer(GL_FRAMEBUFFER, singleFbo_.id());
    // The new texture has to be attached each time, as the framebuffer still refers to the one
    // before.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, singleColor_.id(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, singleDepth_.id());
    singleWidth_ = sceneWidth_;
    singleHeight_ = sceneHeight_;
}

// Ends by marking the window as the target, so a second call does nothing.
void RenderTarget::finish() {
    if (drawing_ == Drawing::Window) return;
    // The scissor is in scene pixels and would also clip the resolve and the draw to the window.
    glDisable(GL_SCISSOR_TEST);
    if (drawing_ == Drawing::Multisampled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, singleFbo_.id());
        glBlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, sceneWidth_, sceneHeight_,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Read unfiltered, a scene as large as the window comes out exactly.
    const bool scaled = sceneWidth_ != width_ || sceneHeight_ != height_;
    // Smoothing needs one scene pixel per window pixel: a 960x540 scene in a 1920x1080 window is
    // only stretched. A multisampled scene has its edges smoothed already, but one that fell back
    // to the single target can still get the pass.
    present(smoothEdges_ && !scaled && drawing_ == Drawing::Single ? smooth_ : stretch_);
    drawing_ = Drawing::Window;
}

// Depth test, blending and culling stay off and the window stays bound afterwards; what is drawn
// next must set the state it needs.
void RenderTarget::present(ShaderProgram& program) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    program.use();
    program.set("uScene", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, singleColor_.id());
    // The rows under the opaque bar are left out by the rectangle's own lower edge.
    const int covered = std::clamp(coveredRows_, 0, height_);
    // Maps window rows to clip space, -1 at the bottom and 1 at the top: 270 covered rows of 1080
    // give -0.5, none gives -1.
    program.set("uBottom", -1.0f + 2.0f * static_cast<float>(covered) / static_cast<float>(height_));
    // The six vertices have no attributes, so the vertex shader must make the corners itself;
    // core-profile GL still wants a vertex array bound.
    glBindVertexArray(emptyVao_.id());
    glDrawArrays(GL_TRIANGLES, 0, 6);
    if (flushAfterCopy_) glFlush();
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// Call it after finish(), as until then the scene is still off screen. Reading waits for GL to
// complete the drawing.
Image RenderTarget::readWindow(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The buffer is sized for rows without padding; an alignment of 8 would pad rows of odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL's rows start at the bottom; pictures start at the top.
    image.rgba.resize(bottomUp.size());
    // With three rows, picture row 0 comes from GL row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&image.rgba[static_cast<std::size_t>(y) * row],
                    &bottomUp[static_cast<std::size_t>(height - 1 - y) * row], row);
    // Alpha left in the window by blending is no part of the picture, so each pixel is made
    // opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace ys
