/*
 * Draws blended quads by two separate routes that share only the view data. Sprites go straight
 * from the caller's list into an instance buffer, between beginSprites() and endSprites().
 * Laid-out quads gather in vertices_ and runs_ after clear(), through add(), may be reordered by
 * regroup(), and reach GL in draw(), which leaves them in place until the next clear(). Runs count
 * in quads and cover the list without gaps: a quad is four vertices and six indices, and each run
 * starts where the one before it ends. Neither route sets a blend function, so the one in force
 * applies.
 */
#include "platform/render/QuadBatch.h"

#include <algorithm>
#include <cstdint>

#include "platform/render/Shaders.h"
#include "platform/render/TextureCache.h"
#include "platform/render/WorldBend.h"

namespace ys {

// Three floats of centre, one of size, four of colour and one of rotation make nine; padding would
// break the four-float read that takes centre and size together.
static_assert(sizeof(QuadBatch::Sprite) == 9 * sizeof(float), "sprites are uploaded as they are");

QuadBatch::QuadBatch()
    : spriteProgram_(shaders::kParticleVertex, shaders::kParticleFragment),
      quadProgram_(shaders::kQuadVertex, shaders::kQuadFragment) {
    // Quads: position, uv, colour per vertex; indices two triangles per four vertices.
    quadVao_ = GlVertexArray::create();
    quadVertices_ = GlBuffer::create();
    quadIndices_ = GlBuffer::create();
    // The vertex array records the element buffer bound while it is bound, and each attribute
    // records the array buffer current at its glVertexAttribPointer call, so the binds come first.
    // Later glBufferData calls refill the same buffers and leave this setup valid.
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
    // Four floats from centre run on into size, so both arrive as one attribute. The divisor of 1
    // advances it once per sprite, while the corners in attribute 0 advance per vertex.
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
    // Sprites are tested against the scene's depth but leave none, so overlapping ones blend
    // instead of cutting each other out. endSprites() has to follow to undo this.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(spriteVao_.id());
}

// Relies on the program and vertex array bound by beginSprites(). Giving the buffer new storage
// for each list lets several lists be drawn in a row without overwriting data an earlier draw
// still reads. An empty list draws zero instances.
void QuadBatch::drawSprites(std::span<const Sprite> sprites) {
    glBindBuffer(GL_ARRAY_BUFFER, spriteInstances_.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size_bytes()), sprites.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(sprites.size()));
}

// Depth clears obey the depth mask too, so leaving it off would keep the next clear from working.
// Blending stays on and culling off.
void QuadBatch::endSprites() {
    glDepthMask(GL_TRUE);
}

// Both lists must empty together, since runs index into the vertices. The vectors keep their
// capacity for the next fill.
void QuadBatch::clear() {
    vertices_.clear();
    runs_.clear();
}

void QuadBatch::add(const std::array<Vertex, 4>& corners, const UiTexture* texture) {
    // A plain quad never starts a run of its own unless it is the first: icon, plain, icon with
    // one texture stays a single run of three quads.
    if (texture == nullptr) {
        // Marked plain for the shader, it draws with any texture bound.
        if (runs_.empty()) runs_.push_back({nullptr, quads(), 0});
        ++runs_.back().count;
        for (const Vertex& corner : corners)
            vertices_.push_back({corner.position, Vec2(shaders::kPlainUv), corner.color});
        return;
    }
    // A new run takes quads() as its start, so it has to be pushed before this quad's vertices
    // are.
    if (!runs_.empty() && runs_.back().texture == nullptr)
        runs_.back().texture = texture;  // all plain so far: they take this one's texture
    else if (runs_.empty() || runs_.back().texture != texture)
        runs_.push_back({texture, quads(), 0});
    ++runs_.back().count;
    for (const Vertex& corner : corners) vertices_.push_back(corner);
}

// Gives each run a box on screen, then walks back from the newest group to find one it can join.
// For runs A, B, A of 2, 1 and 3 quads, where the last does not overlap B, the groups become A
// with 5 quads and B with 1, starting at quads 0 and 5: two draws instead of three.
void QuadBatch::regroup(const Mat4& matrix, bool bend, const FrameView& view) {
    if (runs_.size() < 2) return;
    groups_.clear();
    groupOfRun_.clear();
    const auto overlap = [](const Vec4& a, const Vec4& b) {
        return a.x <= b.z && b.x <= a.z && a.y <= b.w && b.y <= a.w;
    };
    for (const Run& run : runs_) {
        // Minimum corner in x and y, maximum in z and w; it starts inside out so that the first
        // vertex sets both.
        Vec4 screen(INFINITY, INFINITY, -INFINITY, -INFINITY);
        for (std::size_t v = run.first * 4; v < (run.first + run.count) * 4; ++v) {
            Vec3 p = vertices_[v].position;
            if (bend)
                p += view.camRight *
                     WorldBend::offsetAt(view.bend, glm::dot(p - view.camPos, view.camForward));
            const Vec4 clip = matrix * Vec4(p, 1.0f);
            // A corner at or behind the eye has no usable projection, so the run counts as
            // covering the whole screen and cannot move past another group.
            if (clip.w <= 1e-3f) {
                screen = {-INFINITY, -INFINITY, INFINITY, INFINITY};
                break;
            }
            const Vec2 ndc = Vec2(clip) / clip.w;
            screen = Vec4(glm::min(Vec2(screen), ndc), glm::max(Vec2(screen.z, screen.w), ndc));
        }
        std::size_t target = groups_.size();
        for (std::size_t g = groups_.size(); g-- > 0;) {
            const Group& group = groups_[g];
            // Texture is compared before overlap: joining a group that it overlaps is fine, as the
            // run's quads are appended after that group's. Only the groups passed over on the way
            // must not overlap it.
            if (group.texture == run.texture || group.texture == nullptr || run.texture == nullptr) {
                target = g;
                break;
            }
            if (overlap(group.screen, screen)) break;
        }
        if (target == groups_.size()) {
            groups_.push_back({run.texture, screen, 0});
        } else {
            Group& group = groups_[target];
            if (group.texture == nullptr) group.texture = run.texture;
            // The box grows with the group, so later runs are tested against all its quads.
            group.screen = Vec4(glm::min(Vec2(group.screen), Vec2(screen)),
                                glm::max(Vec2(group.screen.z, group.screen.w), Vec2(screen.z, screen.w)));
        }
        groups_[target].count += run.count;
        groupOfRun_.push_back(target);
    }
    // Nothing merged, so the groups are the runs in their old order and the copy can be skipped.
    if (groups_.size() == runs_.size()) return;
    regrouped_.clear();
    // Taking runs in ascending order within each group keeps the order in which their quads were
    // added.
    for (std::size_t g = 0; g < groups_.size(); ++g)
        for (std::size_t r = 0; r < runs_.size(); ++r)
            if (groupOfRun_[r] == g)
                regrouped_.insert(
                    regrouped_.end(), vertices_.begin() + static_cast<std::ptrdiff_t>(runs_[r].first * 4),
                    vertices_.begin() + static_cast<std::ptrdiff_t>((runs_[r].first + runs_[r].count) * 4));
    vertices_.swap(regrouped_);
    runs_.clear();
    std::size_t first = 0;
    for (const Group& group : groups_) {
        runs_.push_back({group.texture, first, group.count});
        first += group.count;
    }
}

void QuadBatch::upload() {
    const std::size_t quads = this->quads();
    glBindVertexArray(quadVao_.id());
    // The capacity counts indices. The pattern does not depend on the vertices, so it is rewritten
    // only to grow, to twice the need: 300 quads need 1800, more than the first 1536, and get
    // 3600. The quad vertex array must already be bound, as the element buffer binding belongs to
    // it.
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
    // Texture binds act on the active unit, which must be the unit 0 that uTexture names.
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
        // Uses the vertex array left bound by upload(). The offset is in bytes: a run starting at
        // quad 5 begins at 5 * 6 * 4 = 120.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count * 6), GL_UNSIGNED_INT,
                       bufferOffset(run.first * 6 * sizeof(std::uint32_t)));
    }
    glDepthMask(GL_TRUE);
    return static_cast<int>(runs_.size());
}

}  // namespace ys
