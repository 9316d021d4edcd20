#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FrameView.h"
#include "platform/render/GlHandle.h"
#include "platform/render/RenderStats.h"
#include "platform/render/ShaderProgram.h"

namespace ys {

class Mesh;
class ShadowPass;
class TextureCache;
class World;

/// Every enabled mesh renderer of the World, drawn in instanced batches: opaque shapes grouped
/// so that each run of one mesh, texture and lighting is a single draw, then transparent ones
/// far to near. Keeps each mesh's vertex buffers for as long as it lives.
class MeshPass {
  public:
    MeshPass();

    /// Gathers and orders this frame's shapes as seen from `view`.
    /// Material pictures come from the `assets` folder.
    void collect(World& world, const FrameView& view, TextureCache& textures,
                 const std::filesystem::path& assets);
    [[nodiscard]] int objects() const { return static_cast<int>(opaque_.size() + transparent_.size()); }
    [[nodiscard]] bool hasOpaque() const { return !opaque_.empty(); }

    /// The opaque batches' positions only, with whatever program the caller has in use: the
    /// shadow pass's depth view.
    void drawOpaqueDepth(RenderStats& stats);
    /// The shaded shapes into the bound target: opaque ones depth written, transparent ones
    /// blended over them.
    void draw(const FrameView& view, const SceneLighting& light, const ShadowPass& shadow,
              RenderStats& stats);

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
        /// Place in hierarchy order, so equal depths keep a fixed order without a stable sort's
        /// scratch allocation.
        std::uint32_t order;
        Instance instance;
    };

    Buffers& buffersOf(const std::shared_ptr<const Mesh>& mesh);
    void drawBatches(const std::vector<Item>& items, bool depthOnly, RenderStats& stats);

    ShaderProgram program_;
    GlBuffer instanceBuffer_;
    std::unordered_map<const Mesh*, Buffers> meshes_;
    std::vector<Item> opaque_;
    std::vector<Item> transparent_;
    std::vector<Instance> instances_;
};

}  // namespace ys
