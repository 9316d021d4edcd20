#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FrameView.h"
#include "platform/render/GlHandle.h"
#include "platform/render/ShaderProgram.h"

namespace ys {

/// Blended quads drawn over the scene. Sprites are round, soft-edged, camera-facing squares
/// given by a centre and a size (particles), one instanced draw per list. Laid-out quads have
/// four corners of their own, texture coordinates and colours (trail ribbons, UI); they are
/// gathered into runs that share a texture, in the order added, so a later quad stays on top
/// of an earlier one; plain-colour quads join whatever run they follow, so a label's backing and
/// its text are one draw. Their textures are the UI's CPU-side ones, uploaded when drawn.
class TextureCache;
struct UiTexture;

class QuadBatch {
  public:
    struct Vertex {
        Vec3 position;
        Vec2 uv;
        Color color;
    };
    /// Quads [first, first + count) of the list, all with one texture or plain (null: all plain).
    struct Run {
        const UiTexture* texture;
        std::size_t first;
        std::size_t count;
    };
    struct Sprite {
        Vec3 centre;
        float size;
        Color color;
        /// Radians about the view direction.
        float rotation;
    };

    QuadBatch();

    /// Sets up sprite drawing for `view`: depth tested, not depth written, both faces.
    void beginSprites(const FrameView& view);
    /// One draw of these sprites; call between beginSprites and endSprites.
    void drawSprites(std::span<const Sprite> sprites);
    /// Depth writes back on for whatever comes next.
    void endSprites();

    void clear();
    /// Appends a quad: corners in the order top-left, top-right, bottom-right, bottom-left as
    /// seen by the viewer (two triangles 0-1-2 and 0-2-3). No texture: plain colour (its
    /// texture coordinates are not kept).
    void add(const std::array<Vertex, 4>& corners, const UiTexture* texture);
    [[nodiscard]] bool empty() const { return vertices_.empty(); }
    [[nodiscard]] std::size_t quads() const { return vertices_.size() / 4; }
    [[nodiscard]] std::span<const Run> runs() const { return runs_; }
    /// Merges each run into an earlier one of its texture when no run between them overlaps it
    /// on screen (seen through `matrix`, bent as draw() would bend it): what overlaps keeps
    /// its order, labels and icons spread over the screen share draws.
    void regroup(const Mat4& matrix, bool bend, const FrameView& view);
    /// Draws the quads added since clear(), one draw per run; returns the number of draws.
    /// `matrix` takes the corners to clip space; `bend` bends them first as the 3D scene is
    /// bent (world-space corners only). Blended and not depth written; depth tested or not.
    /// The textures come from `textures`, marked as used in `frame`.
    int draw(const Mat4& matrix, bool bend, bool depthTest, const FrameView& view, TextureCache& textures,
             std::uint64_t frame);

  private:
    void upload();

    ShaderProgram spriteProgram_;
    ShaderProgram quadProgram_;
    GlVertexArray quadVao_;
    GlBuffer quadVertices_;
    GlBuffer quadIndices_;
    std::size_t quadIndexCapacity_ = 0;
    GlVertexArray spriteVao_;
    GlBuffer spriteCorners_;
    GlBuffer spriteInstances_;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    // Scratch of regroup(), kept to spare the allocations.
    struct Group {
        const UiTexture* texture;
        Vec4 screen;
        std::size_t count;
    };
    std::vector<Group> groups_;
    std::vector<std::size_t> groupOfRun_;
    std::vector<Vertex> regrouped_;
};

}  // namespace ys
