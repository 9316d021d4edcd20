#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace ys {

class World;

/// A CPU-side RGBA8 image the UI draws from: a glyph atlas or a picture. The renderer uploads it
/// lazily, keyed by its address, and uploads again whenever `version` differs from the version
/// it last uploaded (an atlas grows when new glyphs or sizes are needed). The texture lives as
/// long as the UI layer that made it, at least until the next collectUiQuads call.
struct UiTexture {
    int width = 0;
    int height = 0;
    /// width * height * 4 bytes, straight (not premultiplied) alpha; row 0 is the top row.
    std::vector<std::uint8_t> rgba;
    std::uint64_t version = 0;
};

/// One textured, tinted quad of the UI. Pixel colour = texture sample * `color`, blended with
/// straight alpha (src alpha, one minus src alpha), linear filtering, clamped to edge.
struct UiQuad {
    /// Top-left, top-right, bottom-right, bottom-left as laid out (before any rotation).
    /// Screen space: window pixels, x right, y down, z 0. World space: world coordinates.
    std::array<Vec3, 4> corners{};
    /// Texture coordinates of the top-left and bottom-right corners; (0,0) is the top-left of
    /// the texture (row 0 of `rgba`), (1,1) the bottom-right.
    Vec2 uvMin{0.0f, 0.0f};
    Vec2 uvMax{1.0f, 1.0f};
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Null: a plain colour quad (sample = white).
    const UiTexture* texture = nullptr;
    /// World-space quads (door labels) are drawn with the 3D scene's camera after the opaque
    /// scene, depth tested but not depth written; screen-space quads last, on top, no depth test.
    bool worldSpace = false;
};

/// Appends the quads of every active canvas (screen and world space) of the world to `out`,
/// in hierarchy order: a later quad draws on top of an earlier one. Texts give one quad per
/// glyph. `out` is not cleared, so the caller can reuse its capacity frame to frame. The size
/// given becomes the Device's screen size, which taps and layout queries use.
void collectUiQuads(World& world, int screenWidth, int screenHeight, std::vector<UiQuad>& out);

}  // namespace ys
