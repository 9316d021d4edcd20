#pragma once

namespace ys {

/// What the last drawn frame cost.
struct RenderStats {
    /// GL draw calls: one per batch of identical shapes, particle system, trail run and UI run.
    int drawCalls = 0;
    /// Mesh renderers drawn.
    int objects = 0;
    /// Shapes drawn into the shadow map.
    int shadowCasters = 0;
    /// Dark discs put on the ground instead (the low tier).
    int blobShadows = 0;
    int particles = 0;
    int uiQuads = 0;
    int triangles = 0;
    /// Window rows at the bottom that an opaque bar of the screen's UI covers: the scene is
    /// neither drawn nor stretched there.
    int coveredRows = 0;
    /// Times the frame handed what it had drawn so far to the GL before the frame's end.
    int flushes = 0;
};

}  // namespace ys
