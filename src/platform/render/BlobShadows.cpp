#include "platform/render/BlobShadows.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Shaders.h"
#include "platform/render/ShadowPass.h"
#include "platform/render/ViewVolume.h"

namespace ys {

static_assert(sizeof(Blob) == 5 * sizeof(float), "blobs are uploaded as they are");

void placeBlobs(std::span<const Aabb> shapes, const FrameView& view, const Vec3& lightDirection,
                std::vector<Blob>& blobs, std::vector<Aabb>& broad) {
    blobs.clear();
    // What the discs can lie on: a few stretches of track and the ground, of hundreds of shapes.
    broad.clear();
    for (const Aabb& shape : shapes) {
        const Vec3 extent = shape.size();
        if (extent.x >= BlobShadows::kSmallest && extent.z >= BlobShadows::kSmallest) broad.push_back(shape);
    }
    // A light from below or along the horizon would stretch the discs without end: they then
    // lean no further than a light at about 73 degrees from straight down would lean them.
    const float down = std::max(-lightDirection.y, 0.3f);
    const Vec2 lean = Vec2(lightDirection.x, lightDirection.z) / down;
    constexpr float kContact = 0.05f;
    for (const Aabb& shape : shapes) {
        const Vec3 size = shape.size();
        if (std::max(size.x, size.z) > BlobShadows::kSmallest) continue;
        const Vec3 centre = shape.center();
        const float depth = glm::dot(centre - view.camPos, view.camForward);
        if (depth < -BlobShadows::kSmallest || depth > ShadowPass::kDistance) continue;
        // The highest broad top under the shape's middle, up to its foot.
        float top = -INFINITY;
        for (const Aabb& ground : broad) {
            if (centre.x < ground.min.x || centre.x > ground.max.x || centre.z < ground.min.z ||
                centre.z > ground.max.z || ground.max.y > shape.min.y + kContact)
                continue;
            top = std::max(top, ground.max.y);
        }
        const float height = std::max(shape.min.y - top, 0.0f);
        if (!std::isfinite(top) || height > BlobShadows::kMaxHeight) continue;
        // The disc sits where the shadow of the shape's middle falls.
        const Vec2 at = Vec2(centre.x, centre.z) + lean * (centre.y - top);
        const float radius = 0.6f * std::max(size.x, size.z) + 0.1f * height;
        const float strength = BlobShadows::kStrength * (1.0f - height / BlobShadows::kMaxHeight);
        blobs.push_back({Vec3(at.x, top, at.y), radius, strength});
    }
}

BlobShadows::BlobShadows()
    : discs_(shaders::kBlobVertex, shaders::kBlobFragment),
      darken_(shaders::kFullScreenVertex, shaders::kDarkenFragment),
      vao_(GlVertexArray::create()),
      corners_(GlBuffer::create()),
      instances_(GlBuffer::create()),
      emptyVao_(GlVertexArray::create()) {
    glBindVertexArray(vao_.id());
    const float corners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    glBindBuffer(GL_ARRAY_BUFFER, corners_.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instances_.id());
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Blob), bufferOffset(offsetof(Blob, centre)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Blob), bufferOffset(offsetof(Blob, strength)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
}

int BlobShadows::draw(std::span<const Blob> blobs, const FrameView& view) {
    if (blobs.empty()) return 0;
    discs_.use();
    discs_.set("uViewProjection", view.viewProjection);
    discs_.set("uCamPos", view.camPos);
    discs_.set("uCamForward", view.camForward);
    discs_.set("uCamRight", view.camRight);
    discs_.set("uBend", view.bend);
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, instances_.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs.size_bytes()), blobs.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Lifted off the surface it lies on, so it wins the depth test there and nowhere else.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -4.0f);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_MIN);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(blobs.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Colour times the alpha the discs left, alpha back to 1, over the part of the picture the
    // discs can reach: they lie near the camera, in the lower part of the screen.
    const ViewVolume volume(view);
    Vec4 reach(INFINITY, INFINITY, -INFINITY, -INFINITY);
    for (const Blob& blob : blobs) {
        const Vec4 box = volume.screenBox({blob.centre, blob.radius});
        reach = Vec4(glm::min(Vec2(reach), Vec2(box)), glm::max(Vec2(reach.z, reach.w), Vec2(box.z, box.w)));
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const auto toPixels = [](float ndc, GLint size) {
        return static_cast<GLint>(
            std::clamp((ndc * 0.5f + 0.5f) * static_cast<float>(size), 0.0f, static_cast<float>(size)));
    };
    const GLint x0 = toPixels(reach.x, viewport[2]);
    const GLint y0 = toPixels(reach.y, viewport[3]);
    // Within the rows the frame draws at all, when it leaves some out.
    const bool outer = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    GLint box[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    if (outer) glGetIntegerv(GL_SCISSOR_BOX, box);
    const GLint left = std::max(viewport[0] + x0, box[0]);
    const GLint bottom = std::max(viewport[1] + y0, box[1]);
    const GLint right = std::min(viewport[0] + toPixels(reach.z, viewport[2]) + 1, box[0] + box[2]);
    const GLint top = std::min(viewport[1] + toPixels(reach.w, viewport[3]) + 1, box[1] + box[3]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, std::max(right - left, 0), std::max(top - bottom, 0));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_ZERO, GL_DST_ALPHA, GL_ONE, GL_ZERO);
    glDisable(GL_DEPTH_TEST);
    darken_.use();
    glBindVertexArray(emptyVao_.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (outer) {
        glScissor(box[0], box[1], box[2], box[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_DEPTH_TEST);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    return 2;
}

}  // namespace ys
