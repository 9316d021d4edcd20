#include "platform/render/QuadBatch.h"

#include <algorithm>
#include <cstdint>

#include "platform/render/Shaders.h"
#include "platform/render/TextureCache.h"

namespace ys {

static_assert(sizeof(QuadBatch::Sprite) == 9 * sizeof(float), "sprites are uploaded as they are");

QuadBatch::QuadBatch()
    : spriteProgram_(shaders::kParticleVertex, shaders::kParticleFragment),
      quadProgram_(shaders::kQuadVertex, shaders::kQuadFragment) {
    // Quads: position, uv, colour per vertex; indices two triangles per four vertices.
    quadVao_ = GlVertexArray::create();
    quadVertices_ = GlBuffer::create();
    quadIndices_ = GlBuffer::create();
    glBindVertexArray(quadVao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, quadVertices_.id());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_.id());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), bufferOffset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), bufferOffset(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), bufferOffset(offsetof(Vertex, color)));

    // Sprites: one unit quad, instanced.
    spriteVao_ = GlVertexArray::create();
    spriteCorners_ = GlBuffer::create();
    spriteInstances_ = GlBuffer::create();
    glBindVertexArray(spriteVao_.id());
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, spriteCorners_.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, spriteInstances_.id());
    constexpr GLsizei stride = sizeof(Sprite);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Sprite, centre)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Sprite, color)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(Sprite, rotation)));
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);
}

void QuadBatch::beginSprites(const FrameView& view) {
    spriteProgram_.use();
    spriteProgram_.set("uViewProjection", view.viewProjection);
    spriteProgram_.set("uCamPos", view.camPos);
    spriteProgram_.set("uCamForward", view.camForward);
    spriteProgram_.set("uCamRight", view.camRight);
    spriteProgram_.set("uCamUp", view.camUp);
    spriteProgram_.set("uBend", view.bend);
    spriteProgram_.set("uRound", 1.0f);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(spriteVao_.id());
}

void QuadBatch::drawSprites(std::span<const Sprite> sprites) {
    glBindBuffer(GL_ARRAY_BUFFER, spriteInstances_.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size_bytes()), sprites.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(sprites.size()));
}

void QuadBatch::endSprites() {
    glDepthMask(GL_TRUE);
}

void QuadBatch::clear() {
    vertices_.clear();
    runs_.clear();
}

void QuadBatch::add(const std::array<Vertex, 4>& corners, const UiTexture* texture) {
    if (runs_.empty() || runs_.back().texture != texture) runs_.push_back({texture, quads(), 0});
    ++runs_.back().count;
    for (const Vertex& corner : corners) vertices_.push_back(corner);
}

void QuadBatch::upload() {
    const std::size_t quads = this->quads();
    glBindVertexArray(quadVao_.id());
    if (quads * 6 > quadIndexCapacity_) {
        std::vector<std::uint32_t> indices;
        const std::size_t capacity = std::max<std::size_t>(quads * 6 * 2, 6 * 256);
        indices.reserve(capacity);
        for (std::uint32_t q = 0; q < capacity / 6; ++q)
            indices.insert(indices.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_.id());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        quadIndexCapacity_ = capacity;
    }
    glBindBuffer(GL_ARRAY_BUFFER, quadVertices_.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
}

int QuadBatch::draw(const Mat4& matrix, bool bend, bool depthTest, const FrameView& view,
                    TextureCache& textures, std::uint64_t frame) {
    if (empty()) return 0;
    upload();
    quadProgram_.use();
    quadProgram_.set("uMatrix", matrix);
    quadProgram_.set("uBendOn", bend ? 1.0f : 0.0f);
    quadProgram_.set("uCamPos", view.camPos);
    quadProgram_.set("uCamForward", view.camForward);
    quadProgram_.set("uCamRight", view.camRight);
    quadProgram_.set("uBend", view.bend);
    quadProgram_.set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    for (const Run& run : runs_) {
        glBindTexture(GL_TEXTURE_2D,
                      run.texture != nullptr ? textures.ui(*run.texture, frame) : textures.white());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count * 6), GL_UNSIGNED_INT,
                       bufferOffset(run.first * 6 * sizeof(std::uint32_t)));
    }
    glDepthMask(GL_TRUE);
    return static_cast<int>(runs_.size());
}

}  // namespace ys
