#include "platform/render/MeshPass.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <numeric>
#include <span>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shaders.h"
#include "platform/render/ShadowPass.h"
#include "platform/render/TextureCache.h"
#include "platform/world/World.h"

namespace ys {

namespace {

ShaderProgram meshProgram(std::span<const std::string_view> defines) {
    return {shaders::withDefines(shaders::kMeshVertex, defines),
            shaders::withDefines(shaders::kMeshFragment, defines)};
}

}  // namespace

MeshPass::MeshPass()
    : programs_{meshProgram({}), meshProgram(shaders::kTexturedMesh), meshProgram(shaders::kLowTierMesh),
                meshProgram(shaders::kLowTierTexturedMesh)},
      instanceBuffer_(GlBuffer::create()) {}

MeshPass::Buffers& MeshPass::buffersOf(const std::shared_ptr<const Mesh>& mesh) {
    auto [it, added] = meshes_.try_emplace(mesh.get());
    Buffers& b = it->second;
    if (!added) return b;
    b.mesh = mesh;
    std::vector<float> interleaved;
    interleaved.reserve(mesh->positions().size() * 8);
    for (std::size_t i = 0; i < mesh->positions().size(); ++i) {
        const Vec3& p = mesh->positions()[i];
        const Vec3& n = mesh->normals()[i];
        const Vec2& uv = mesh->uvs()[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    b.vao = GlVertexArray::create();
    b.vertices = GlBuffer::create();
    b.indices = GlBuffer::create();
    glBindVertexArray(b.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, b.vertices.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, bufferOffset(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(6 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(std::uint32_t)),
                 mesh->indices().data(), GL_STATIC_DRAW);
    b.indexCount = static_cast<GLsizei>(mesh->indices().size());
    // Instance attributes: the pointers are set per batch, the divisors once.
    for (GLuint location = 3; location <= 7; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
    return b;
}

MeshPass::Drawn& MeshPass::drawnOf(const std::shared_ptr<const Mesh>& mesh, const MeshShape& shape) {
    auto [it, added] = drawn_.try_emplace(mesh.get());
    Drawn& drawn = it->second;
    if (!added) return drawn;
    const ScaledShape scaled = scaledShapeOf(shape);
    const std::shared_ptr<const Mesh> base = scaled.base == shape ? mesh : Mesh::shared(scaled.base);
    const Aabb& box = base->bounds();
    drawn.base = scaled.base;
    drawn.buffers[0] = &buffersOf(base);
    drawn.scale = scaled.scale;
    drawn.centre = box.center();
    drawn.halfSize = box.size() * 0.5f;
    drawn.flat = scaled.base.kind == MeshKind::Box || scaled.base.kind == MeshKind::Plane;
    if (!drawn.flat) {
        const Vec3 half = drawn.halfSize * glm::abs(drawn.scale);
        const float ball = glm::length(half);
        if (ball > 0.0f) drawn.roundShare = std::max(half.x, half.z) / ball;
    }
    return drawn;
}

const MeshPass::Buffers* MeshPass::buffersAt(Drawn& drawn, int detail) {
    const auto d = static_cast<std::size_t>(detail);
    if (drawn.buffers[d] == nullptr) {
        MeshShape coarser = drawn.base;
        coarser.detail = static_cast<std::uint8_t>(detail);
        drawn.buffers[d] = &buffersOf(Mesh::shared(scaledShapeOf(coarser).base));
    }
    return drawn.buffers[d];
}

namespace {

/// The detail a round shape whose cross-section spans this many pixels' radius needs for its
/// outline to stray by at most `pixelError`: each step off halves its segments, and a circle of
/// 32, 16, 8 or 4 segments strays by about 0.5 %, 2 %, 8 % or 29 % of its radius.
int detailFor(float pixelRadius, float pixelError) {
    const float r = pixelRadius * (0.5f / pixelError);
    if (r >= 24.0f) return 0;
    if (r >= 6.0f) return 1;
    if (r >= 1.5f) return 2;
    return kCoarsest;
}

}  // namespace

void MeshPass::collect(World& world, const ViewVolume& volume, TextureCache& textures,
                       const std::filesystem::path& assets) {
    candidates_.clear();
    casters_.clear();
    opaque_.clear();
    transparent_.clear();
    white_ = textures.white();
    // Each list is filled in hierarchy order, a shape at a time: its place in the list is what
    // keeps shapes at equal depths in a fixed order when the lists are sorted.
    world.forEachObject(
        [&](SceneObject& object) {
            const MeshFilter* filter = nullptr;
            for (const auto& component : object.components()) {
                auto* renderer = dynamic_cast<MeshRenderer*>(component.get());
                if (renderer == nullptr || !renderer->enabled()) continue;
                if (filter == nullptr) filter = object.getComponent<MeshFilter>();
                if (filter == nullptr) return;
                const Mat4 model = object.transform().localToWorld();
                // Models kept hidden at scale 0 (the rig's unused guns) are neither seen nor cast.
                if (largestScale(model) <= 1e-6f) return;
                Drawn& drawn = drawnOf(filter->sharedMesh(), {filter->kind, filter->size});
                const Mat4 scaled = glm::scale(model, drawn.scale);
                const BoundingSphere bounds = sphereAround(drawn.centre, drawn.halfSize, scaled);
                const float depth = volume.depthOf(bounds.centre);
                if (depth - bounds.radius > ViewVolume::kFarDistance) return;
                const float pixels = volume.pixelRadius(bounds);
                const Material& material = renderer->sharedMaterial();
                const int detail =
                    drawn.flat ? flatDetail_ : detailFor(pixels * drawn.roundShare, shapeError_);
                Item item{buffersAt(drawn, detail),
                          textures.picture(material.texture.name, assets),
                          material.lit,
                          depth,
                          {scaled, material.color},
                          bounds,
                          Vec4(0.0f),
                          0};
                if (!material.transparent) candidates_.push_back(item);
                // A shape under a pixel across is drawn as a speck or not at all, by where it
                // happens to fall; it still casts.
                if (pixels < smallestPixels_) return;
                if (volume.sees(bounds)) (material.transparent ? transparent_ : opaque_).push_back(item);
            }
        },
        Inactive::Skip);
    orderOpaque();
    orderTransparent(volume);
}

namespace {

/// The bits of a depth as an unsigned number that sorts as the depth does: negatives (a shape
/// whose centre is behind the camera but reaches into view) have their bits flipped, so the
/// farther behind come first; positives have their sign bit set, so they come after.
std::uint32_t meshPassDepthBits(float depth) {
    auto bits = std::bit_cast<std::uint32_t>(depth);
    constexpr std::uint32_t sign = 0x80000000u;
    // -0 and +0 compare equal as depths: they must tie here too.
    if (bits == sign) bits = 0;
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

/// `high` (depth bits) in the high half and `low` (a place or a number) in the low half: one
/// comparison of the words orders by both.
std::uint64_t meshPassKeyWord(std::uint32_t high, std::uint32_t low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

/// The place or number a key word ends with.
std::uint32_t meshPassLowWord(std::uint64_t word) {
    return static_cast<std::uint32_t>(word);
}

}  // namespace

void MeshPass::orderOpaque() {
    // Grouped so that each run of one mesh, texture and lighting is one instanced draw, near to
    // far inside a run and runs by their nearest shape, so that the depth test spares the
    // shading of most hidden pixels (the ground, whose centre lies far ahead, comes late).
    opaqueKeys_.clear();
    for (std::uint32_t i = 0; i < opaque_.size(); ++i) {
        const Item& item = opaque_[i];
        opaqueKeys_.push_back({reinterpret_cast<std::uintptr_t>(item.mesh),
                               (std::uint64_t{item.texture} << 1) | (item.lit ? 1u : 0u),
                               meshPassKeyWord(meshPassDepthBits(item.depth), i)});
    }
    std::sort(opaqueKeys_.begin(), opaqueKeys_.end());
    // The runs now lie one after another, each in its final order inside: only they are sorted,
    // a few dozen, by the depth of their first (nearest) shape and then by their number.
    runKeys_.clear();
    runStarts_.clear();
    for (std::uint32_t k = 0; k < opaqueKeys_.size(); ++k) {
        const OpaqueKey& key = opaqueKeys_[k];
        if (k > 0 && key.mesh == opaqueKeys_[k - 1].mesh && key.look == opaqueKeys_[k - 1].look) continue;
        const auto run = static_cast<std::uint32_t>(runStarts_.size());
        runKeys_.push_back(meshPassKeyWord(static_cast<std::uint32_t>(key.depthAndPlace >> 32), run));
        runStarts_.push_back(k);
    }
    runStarts_.push_back(static_cast<std::uint32_t>(opaqueKeys_.size()));
    std::sort(runKeys_.begin(), runKeys_.end());
    sortScratch_.clear();
    for (const std::uint64_t runKey : runKeys_) {
        const std::uint32_t run = meshPassLowWord(runKey);
        for (std::uint32_t k = runStarts_[run]; k < runStarts_[run + 1]; ++k)
            sortScratch_.push_back(opaque_[meshPassLowWord(opaqueKeys_[k].depthAndPlace)]);
    }
    opaque_.swap(sortScratch_);
}

void MeshPass::orderTransparent(const ViewVolume& volume) {
    // Far to near: the flipped depth bits put the farthest first.
    transparentKeys_.clear();
    for (std::uint32_t i = 0; i < transparent_.size(); ++i)
        transparentKeys_.push_back(meshPassKeyWord(~meshPassDepthBits(transparent_[i].depth), i));
    std::sort(transparentKeys_.begin(), transparentKeys_.end());
    // Far to near, each shape joins the latest run of its kind when no shape drawn after that
    // run shares any of its screen: where shapes overlap they still blend far to near, and a
    // stream of identical bolts or gates takes a few draws instead of one each.
    // Past kLooseDepth shapes are a few pixels across and their order among each other does
    // not show: they share draws by kind alone.
    constexpr float kLooseDepth = 30.0f;
    runs_.clear();
    const auto overlap = [](const Vec4& a, const Vec4& b) {
        return a.x <= b.z && b.x <= a.z && a.y <= b.w && b.y <= a.w;
    };
    for (const std::uint64_t key : transparentKeys_) {
        Item& item = transparent_[meshPassLowWord(key)];
        item.screen = volume.screenBox(item.bounds);
        auto target = static_cast<std::uint32_t>(runs_.size());
        for (auto r = static_cast<std::uint32_t>(runs_.size()); r-- > 0;) {
            const Run& run = runs_[r];
            if (run.mesh == item.mesh && run.texture == item.texture && run.lit == item.lit) {
                target = r;
                break;
            }
            if (item.depth < kLooseDepth && overlap(run.screen, item.screen)) break;
        }
        if (target == runs_.size()) {
            runs_.push_back({item.mesh, item.texture, item.lit, item.screen});
        } else {
            Vec4& s = runs_[target].screen;
            s = Vec4(glm::min(Vec2(s), Vec2(item.screen)),
                     glm::max(Vec2(s.z, s.w), Vec2(item.screen.z, item.screen.w)));
        }
        item.run = target;
    }
    // Run by run, far to near inside each: counted, then each shape dealt to its run's next
    // place in far-to-near order, which keeps that order.
    runStarts_.assign(runs_.size() + 1, 0);
    for (const Item& item : transparent_) ++runStarts_[item.run + 1];
    std::partial_sum(runStarts_.begin(), runStarts_.end(), runStarts_.begin());
    sortScratch_.resize(transparent_.size());
    for (const std::uint64_t key : transparentKeys_) {
        const Item& item = transparent_[meshPassLowWord(key)];
        sortScratch_[runStarts_[item.run]++] = item;
    }
    transparent_.swap(sortScratch_);
}

float MeshPass::chooseCasters(const Mat4& lightView, const Vec3& boxMin, const Vec3& boxMax) {
    casters_.clear();
    float nearest = boxMin.z;
    for (const Item& item : candidates_) {
        const Vec3 p = Vec3(lightView * Vec4(item.bounds.centre, 1.0f));
        const float r = item.bounds.radius;
        // Anything over the box, up to the far side of it, can throw a shadow into it.
        if (p.x + r < boxMin.x || p.x - r > boxMax.x || p.y + r < boxMin.y || p.y - r > boxMax.y ||
            p.z - r > boxMax.z)
            continue;
        nearest = std::min(nearest, p.z - r);
        casters_.push_back(item);
    }
    // Depth only: one draw per mesh, whatever the texture or lighting.
    std::sort(casters_.begin(), casters_.end(), [](const Item& a, const Item& b) { return a.mesh < b.mesh; });
    return nearest;
}

void MeshPass::warmUp(TextureCache& textures) {
    forgetWarmUp();
    white_ = textures.white();
    const std::shared_ptr<const Mesh> box = Mesh::shared(scaledShapeOf({MeshKind::Box, Vec3(1.0f)}).base);
    const Mat4 model = glm::scale(Mat4(1.0f), Vec3(0.1f));
    const Item plain{&buffersOf(box),      textures.white(),   true,       0.5f,
                     {model, Color(1.0f)}, {Vec3(0.0f), 0.2f}, Vec4(0.0f), 0};
    // Drawn with no picture bound: only that the textured program is ready matters here.
    Item textured = plain;
    textured.texture = 0;
    candidates_.push_back(plain);
    for (std::vector<Item>* list : {&opaque_, &transparent_}) {
        list->push_back(plain);
        list->push_back(textured);
    }
}

void MeshPass::forgetWarmUp() {
    candidates_.clear();
    casters_.clear();
    opaque_.clear();
    transparent_.clear();
}

void MeshPass::drawCasterDepth(RenderStats& stats) {
    drawBatches(casters_, true, stats);
}

void MeshPass::opaqueBoxes(std::vector<Aabb>& boxes) const {
    boxes.clear();
    for (const Item& item : candidates_)
        boxes.push_back(item.mesh->mesh->bounds().transformed(item.instance.model));
}

void MeshPass::drawOpaque(const FrameView& view, const SceneLighting& light, const ShadowPass& shadow,
                          RenderStats& stats) {
    sinceFlush_ = 0;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed (x right, y up, z forward): counter-clockwise faces about their
    // outward normal arrive clockwise on screen.
    glFrontFace(GL_CW);

    for (const bool textured : {false, true}) {
        ShaderProgram& program = programFor(textured);
        program.use();
        program.set("uViewProjection", view.viewProjection);
        program.set("uLightViewProjection", shadow.lightViewProjection());
        program.set("uCamPos", view.camPos);
        program.set("uCamForward", view.camForward);
        program.set("uCamRight", view.camRight);
        program.set("uBend", view.bend);
        program.set("uTexture", 0);
        program.set("uShadowMap", 1);
        program.set("uShadowOn", shadow.on() ? 1.0f : 0.0f);
        // Looked up a texel and a half off the surface: no self-shadowing stripes at any map size.
        program.set("uShadowNormalOffset", 1.5f * shadow.worldTexel());
        program.set("uLightDirection", light.direction);
        program.set("uLightColor", light.color);
        program.set("uAmbientSky", light.ambientSky);
        program.set("uAmbientGround", light.ambientGround);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow.on() ? shadow.depthTexture() : 0);
    glActiveTexture(GL_TEXTURE0);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawBatches(opaque_, false, stats);
}

void MeshPass::drawTransparent(RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    drawBatches(transparent_, false, stats);
    glDepthMask(GL_TRUE);
}

void MeshPass::drawBatches(const std::vector<Item>& items, bool depthOnly, RenderStats& stats) {
    if (items.empty()) return;
    instances_.clear();
    for (const Item& item : items) instances_.push_back(item.instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
    const ShaderProgram* inUse = nullptr;
    std::size_t start = 0;
    while (start < items.size()) {
        const Item& first = items[start];
        std::size_t end = start + 1;
        while (end < items.size() && items[end].mesh == first.mesh &&
               (depthOnly || (items[end].texture == first.texture && items[end].lit == first.lit)))
            ++end;
        glBindVertexArray(first.mesh->vao.id());
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
        // GL ES 3.0 has no base instance: the batch's attributes start at its first instance.
        const std::size_t base = start * sizeof(Instance);
        for (GLuint column = 0; column < 4; ++column)
            glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  bufferOffset(base + column * sizeof(Vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              bufferOffset(base + offsetof(Instance, color)));
        if (!depthOnly) {
            const bool textured = first.texture != white_;
            ShaderProgram& program = programFor(textured);
            if (&program != inUse) {
                program.use();
                inUse = &program;
            }
            if (textured) glBindTexture(GL_TEXTURE_2D, first.texture);
            program.set("uLit", first.lit ? 1.0f : 0.0f);
        }
        const auto count = static_cast<GLsizei>(end - start);
        glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats.drawCalls;
        if (!depthOnly) {
            stats.triangles += first.mesh->indexCount / 3 * count;
            if (flushEvery_ > 0 && ++sinceFlush_ == flushEvery_) {
                sinceFlush_ = 0;
                glFlush();
                ++stats.flushes;
            }
        }
        start = end;
    }
}

}  // namespace ys
