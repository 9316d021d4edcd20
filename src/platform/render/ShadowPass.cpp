/*
 * Renders the depth of the shadow casters as the light sees them into a texture that later drawing
 * can compare against. Each draw makes the texture and framebuffer if there are none or the size
 * has changed, fits an orthographic light box around the near part of the camera's view, then has
 * the mesh pass draw into it. The fit must come before the drawing, as it sets the light matrix
 * and has the mesh pass choose its casters.
 */
#include "platform/render/ShadowPass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/render/MeshPass.h"
#include "platform/render/Shaders.h"
#include "platform/render/WorldBend.h"

namespace ys {

ShadowPass::ShadowPass() : program_(shaders::kDepthVertex, shaders::kDepthFragment) {}

void ShadowPass::setSize(int texels) {
    // Asking for 10 gives 64 and asking for 10000 gives 4096, so size_ is never zero when fit()
    // divides by it.
    size_ = std::clamp(texels, 64, 4096);
}

bool ShadowPass::make() {
    madeSize_ = size_;
    depth_ = GlTexture::create();
    glBindTexture(GL_TEXTURE_2D, depth_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With a compare mode set, a lookup returns the result of the depth comparison instead of the
    // depth, and linear filtering can blend neighbouring results.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    fbo_ = GlFramebuffer::create();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_.id(), 0);
    // There is no colour attachment, so colour drawing and reading are switched off; some GL
    // versions count the framebuffer as incomplete otherwise.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void ShadowPass::fit(const FrameView& view, const Vec3& lightDirection, MeshPass& meshes) {
    // The corners of the camera's frustum cut at kDistance, each moved back by the bend that
    // draws it: where the unbent world the camera shows lies.
    const Mat4 toWorld = glm::inverse(view.viewProjection);
    // lookAtLH needs an up that is not parallel to the direction, or its cross product vanishes; a
    // nearly vertical light takes z instead.
    const Vec3 up = std::abs(lightDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lightView = glm::lookAtLH(Vec3(0.0f), lightDirection, up);
    Vec3 lo(INFINITY);
    Vec3 hi(-INFINITY);
    for (int corner = 0; corner < 4; ++corner) {
        const float x = (corner & 1) != 0 ? 1.0f : -1.0f;
        const float y = (corner & 2) != 0 ? 1.0f : -1.0f;
        const Vec4 n = toWorld * Vec4(x, y, -1.0f, 1.0f);
        const Vec4 f = toWorld * Vec4(x, y, 1.0f, 1.0f);
        const Vec3 nearPoint = Vec3(n) / n.w;
        const Vec3 farPoint = Vec3(f) / f.w;
        const float nearDepth = glm::dot(nearPoint - view.camPos, view.camForward);
        const float farDepth = glm::dot(farPoint - view.camPos, view.camForward);
        const float endDepth = std::min(kDistance, farDepth);
        for (const float depth : {nearDepth, endDepth}) {
            // Depth grows evenly along a frustum edge, so t is a plain fraction: with near 1, far
            // 101 and depth 50 it is 0.49.
            const float t = farDepth > nearDepth ? (depth - nearDepth) / (farDepth - nearDepth) : 0.0f;
            const Vec3 seen = nearPoint + (farPoint - nearPoint) * t -
                              view.camRight * WorldBend::offsetAt(view.bend, depth);
            const Vec3 p = Vec3(lightView * Vec4(seen, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    // A square in whole steps, its centre in whole texels: the map's texels stay put on the
    // ground as the camera moves, so shadow edges do not crawl.
    constexpr float kStep = 2.0f;
    // An extent of 37.2 becomes a side of 38, so small changes in the view mostly leave the texel
    // size alone.
    const float side = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) / kStep) * kStep;
    worldTexel_ = side / static_cast<float>(size_);
    // With texels of 0.5, a centre at 10.3 moves to 10.5.
    const Vec2 centre = glm::round(Vec2(lo + hi) * 0.5f / worldTexel_) * worldTexel_;
    const Vec3 boxMin(centre - Vec2(side * 0.5f), lo.z);
    const Vec3 boxMax(centre + Vec2(side * 0.5f), hi.z);
    // The near plane comes from the mesh pass's answer, not from lo.z, so the box can begin nearer
    // the light than what the camera sees.
    const float nearest = meshes.chooseCasters(lightView, boxMin, boxMax);
    lightViewProjection_ =
        glm::orthoLH_NO(boxMin.x, boxMax.x, boxMin.y, boxMax.y, nearest - 1.0f, boxMax.z + 1.0f) * lightView;
}

bool ShadowPass::draw(const FrameView& view, const Vec3& lightDirection, MeshPass& meshes,
                      RenderStats& stats) {
    on_ = true;
    if ((!fbo_ || madeSize_ != size_) && !make()) {
        log::line("renderer: no depth target for shadows here; drawing without them");
        on_ = false;
        return false;
    }
    fit(view, lightDirection, meshes);
    stats.shadowCasters = meshes.casters();

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.id());
    glViewport(0, 0, size_, size_);
    // glClear obeys the depth mask, so writing must be on before the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // The offset pushes stored depths away from the light, which keeps lit surfaces from shadowing
    // themselves; it is switched off after drawing so later passes are not shifted.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    program_.use();
    program_.set("uLightViewProjection", lightViewProjection_);
    meshes.drawCasterDepth(stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
}

}  // namespace ys
