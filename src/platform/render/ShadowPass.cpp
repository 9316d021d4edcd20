#include "platform/render/ShadowPass.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/render/MeshPass.h"
#include "platform/render/Shaders.h"

namespace ys {

ShadowPass::ShadowPass() : program_(shaders::kDepthVertex, shaders::kDepthFragment) {}

bool ShadowPass::make() {
    depth_ = GlTexture::create();
    glBindTexture(GL_TEXTURE_2D, depth_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    fbo_ = GlFramebuffer::create();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_.id(), 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool ShadowPass::draw(const FrameView& view, const Vec3& lightDirection, MeshPass& meshes,
                      RenderStats& stats) {
    on_ = true;
    if (!fbo_ && !make()) {
        log::line("renderer: no depth target for shadows here; drawing without them");
        on_ = false;
        return false;
    }
    // An orthographic view along the light over the stretch ahead of the camera, moved in whole
    // texels so the shadow edges do not crawl as the camera moves.
    const Vec3 centre = view.camPos + view.camForward * kAhead;
    const Vec3 up = std::abs(lightDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 lightView = glm::lookAtLH(centre - lightDirection * 80.0f, centre, up);
    const float texel = 2.0f * kRadius / kSize;
    const Vec4 origin = lightView * Vec4(0, 0, 0, 1);
    lightView = glm::translate(Mat4(1.0f), Vec3(std::round(origin.x / texel) * texel - origin.x,
                                                std::round(origin.y / texel) * texel - origin.y, 0.0f)) *
                lightView;
    lightViewProjection_ = glm::orthoLH_NO(-kRadius, kRadius, -kRadius, kRadius, 1.0f, 200.0f) * lightView;

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
    glViewport(0, 0, kSize, kSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    program_.use();
    program_.set("uLightViewProjection", lightViewProjection_);
    meshes.drawOpaqueDepth(stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
}

}  // namespace ys
