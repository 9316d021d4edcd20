#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FrameView.h"
#include "platform/render/GlHandle.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderStats.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/ViewVolume.h"

namespace ys {

class ShadowPass;
class TextureCache;
class World;

/// Every enabled mesh renderer of the World the camera can see, drawn in instanced batches:
/// opaque shapes grouped so that each run of one mesh, texture and lighting is a single draw,
/// then transparent ones far to near. Shapes of one kind that differ only in size draw from one
/// mesh, scaled per instance. A shape shrunk to nothing costs nothing. Keeps each mesh's vertex
/// buffers for as long as it lives.
class MeshPass {
  public:
    MeshPass();

    /// Gathers and orders this frame's shapes that `volume` sees; keeps every opaque one near
    /// enough as a possible shadow caster. Material pictures come from the `assets` folder.
    void collect(World& world, const ViewVolume& volume, TextureCache& textures,
                 const std::filesystem::path& assets);
    /// Shapes drawn this frame.
    [[nodiscard]] int objects() const { return static_cast<int>(opaque_.size() + transparent_.size()); }
    /// Whether any opaque shape, seen or not, may cast a shadow.
    [[nodiscard]] bool hasOpaque() const { return !candidates_.empty(); }

    /// Picks the shadow casters: the opaque shapes, seen or not, that reach into the box
    /// `boxMin`..`boxMax` of light space (`lightView` is a rigid view along the light, +z its
    /// direction) or stand between it and the light. Returns the smallest light-space z a caster
    /// reaches, or `boxMin.z` when none reaches nearer.
    float chooseCasters(const Mat4& lightView, const Vec3& boxMin, const Vec3& boxMax);
    [[nodiscard]] int casters() const { return static_cast<int>(casters_.size()); }
    /// The chosen casters' positions only, one draw per mesh, with whatever program the caller
    /// has in use: the shadow pass's depth view.
    void drawCasterDepth(RenderStats& stats);
    /// The opaque shapes, shaded and depth written, into the bound target.
    void drawOpaque(const FrameView& view, const SceneLighting& light, const ShadowPass& shadow,
                    RenderStats& stats);
    /// The transparent ones blended over them, with the program drawOpaque() set up.
    void drawTransparent(RenderStats& stats);
    /// The world boxes of the opaque shapes near enough to be in view or cast into it.
    void opaqueBoxes(std::vector<Aabb>& boxes) const;

    /// Hands the shapes drawn so far to the GL after every `draws` shaded batches; 0 never.
    void setFlushEvery(int draws) { flushEvery_ = draws; }

    /// The low tier's cheaper pixels: light worked out per vertex, and no shadow map.
    void setCheapPixels(bool on) { lowTier_ = on; }
    /// How far, in pixels, a round shape's outline may stray from its true curve (the fewer
    /// segments the farther), the radius in pixels under which a shape is not drawn at all, and
    /// the detail of flat faces (MeshShape::detail).
    void setShapeDetail(float pixelError, float smallestPixels, int flatDetail) {
        shapeError_ = pixelError;
        smallestPixels_ = smallestPixels;
        flatDetail_ = flatDetail;
    }

    /// Fills the lists with one small box of each kind (opaque, transparent, caster), to draw
    /// once so the GL prepares its states; forgetWarmUp() empties them again.
    void warmUp(TextureCache& textures);
    void forgetWarmUp();

  private:
    /// Per-instance data of the mesh program: model matrix columns and colour.
    struct Instance {
        Mat4 model;
        Color color;
    };
    struct Buffers {
        std::shared_ptr<const Mesh> mesh;
        GlVertexArray vao;
        GlBuffer vertices;
        GlBuffer indices;
        GLsizei indexCount = 0;
    };
    struct Item {
        const Buffers* mesh;
        GLuint texture;
        bool lit;
        float depth;
        Instance instance;
        BoundingSphere bounds;
        /// Where on screen a transparent shape may fall, and the run it is drawn in.
        Vec4 screen;
        std::uint32_t run;
    };
    /// What orders an opaque shape, compared word by word: its mesh, its texture and lighting,
    /// then its depth (high half) and place in the list (low half). Sorted instead of the items,
    /// so that a comparison reads 24 bytes side by side rather than two items of a few cache
    /// lines each.
    struct OpaqueKey {
        std::uint64_t mesh;
        std::uint64_t look;
        std::uint64_t depthAndPlace;
        friend bool operator<(const OpaqueKey& a, const OpaqueKey& b) {
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.look != b.look) return a.look < b.look;
            return a.depthAndPlace < b.depthAndPlace;
        }
    };
    /// A run of transparent shapes of one mesh, texture and lighting drawn in one go, and the
    /// screen rectangle around all of them.
    struct Run {
        const Buffers* mesh;
        GLuint texture;
        bool lit;
        Vec4 screen;
    };
    /// How a MeshFilter's mesh is drawn: a shared base mesh scaled (at each detail, made when
    /// first needed), and its local box.
    struct Drawn {
        MeshShape base;
        std::array<const Buffers*, kCoarsest + 1> buffers{};
        Vec3 scale;
        Vec3 centre;
        Vec3 halfSize;
        /// The radius of a round shape's cross-section over its bounding ball's (1 for others):
        /// a long thin cylinder needs the segments of its width, not of its length.
        float roundShare = 1.0f;
        bool flat = false;
    };

    Buffers& buffersOf(const std::shared_ptr<const Mesh>& mesh);
    Drawn& drawnOf(const std::shared_ptr<const Mesh>& mesh, const MeshShape& shape);
    const Buffers* buffersAt(Drawn& drawn, int detail);
    void drawBatches(const std::vector<Item>& items, bool depthOnly, RenderStats& stats);
    /// Puts the opaque shapes in drawing order: in runs of one mesh, texture and lighting, each
    /// near to far, the run with the nearest shape first. Like orderTransparent(), it sorts
    /// small keys and then moves each item once: sorting the items, or indices compared
    /// through them, touched each item's few cache lines about log n times.
    void orderOpaque();
    /// Puts the transparent shapes far to near and gathers them into runs, kept together.
    void orderTransparent(const ViewVolume& volume);

    /// The tier's mesh program for shapes with a picture or without one.
    ShaderProgram& programFor(bool textured) {
        return programs_[(lowTier_ ? 2u : 0u) + (textured ? 1u : 0u)];
    }

    /// Full and cheap pixels, each without and with a picture.
    std::array<ShaderProgram, 4> programs_;
    bool lowTier_ = false;
    // A rasteriser on the CPU shades what it was handed while the next batches are set up.
    int flushEvery_ = 0;
    int sinceFlush_ = 0;
    float shapeError_ = 0.5f;
    float smallestPixels_ = 0.0f;
    int flatDetail_ = 0;
    /// The plain white texture: shapes with it are drawn by the program without a texture.
    GLuint white_ = 0;
    GlBuffer instanceBuffer_;
    std::unordered_map<const Mesh*, Buffers> meshes_;
    std::unordered_map<const Mesh*, Drawn> drawn_;
    std::vector<Item> candidates_;
    std::vector<Item> casters_;
    std::vector<Item> opaque_;
    std::vector<Item> transparent_;
    std::vector<Run> runs_;
    std::vector<Instance> instances_;
    // Scratch of the ordering, kept so that a frame like the last allocates nothing.
    std::vector<OpaqueKey> opaqueKeys_;
    /// Far to near: the depth flipped so that the farthest sorts first (high half), then the
    /// place in the list (low half).
    std::vector<std::uint64_t> transparentKeys_;
    /// Each opaque run's nearest depth (high half) and its number (low half).
    std::vector<std::uint64_t> runKeys_;
    /// Where each run starts among the sorted keys (opaque) or the items (transparent).
    std::vector<std::uint32_t> runStarts_;
    std::vector<Item> sortScratch_;
};

}  // namespace ys
