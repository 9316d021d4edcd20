#pragma once

#include <array>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace ys {

class Canvas;
class LandscapeRect;
class UiRect;
class World;

/// One laid-out UI object of a canvas.
struct UiNode {
    SceneObject* object = nullptr;
    /// From the object's rectangle space (canvas units, y up, origin at its pivot) to the output:
    /// screen pixels (y down, z dropped) for screen canvases, world coordinates for world ones.
    Mat4 toOutput{1.0f};
    Vec2 rectMin{0.0f};
    Vec2 rectMax{0.0f};
    bool worldSpace = false;
    /// Laid out on a landscape canvas (see LandscapeRect).
    bool landscape = false;
    /// The product of the CanvasGroup alphas at and above the object, 0 … 1.
    float alpha = 1.0f;

    /// A point of the rectangle space in the output.
    [[nodiscard]] Vec3 output(Vec2 local) const;
    /// The rectangle's corners in the output: top-left, top-right, bottom-right, bottom-left.
    [[nodiscard]] std::array<Vec3, 4> corners() const { return cornersOf(rectMin, rectMax); }
    [[nodiscard]] std::array<Vec3, 4> cornersOf(Vec2 min, Vec2 max) const;
};

/// The Device's screen size, as a vector.
Vec2 deviceScreen(World& world);
/// The size of an object's UI rectangle in canvas units, as laid out on a screen of this size.
Vec2 uiRectSize(const SceneObject& object, Vec2 screen);
/// The object's LandscapeRect when it is the one in effect (enabled, on a landscape canvas for
/// this screen); else null.
LandscapeRect* landscapeRectInEffect(const SceneObject& object, Vec2 screen);
/// Active, enabled canvases not inside another canvas, in draw order: world canvases, then
/// screen canvases by sort order, each group in hierarchy order. `out` is cleared first.
void gatherCanvases(World& world, std::vector<Canvas*>& out);
/// The point lies inside the convex quad (corners in order, either winding), in x and y.
bool quadContains(const std::array<Vec3, 4>& corners, Vec2 point);

namespace ui_detail {
/// The rectangle of an object in its parent's: from its LandscapeRect on a landscape canvas,
/// else from its UiRect and position; with neither it fills the parent.
struct RectValues {
    Vec2 anchorMin{0.0f};
    Vec2 anchorMax{1.0f};
    Vec2 pivot{0.5f};
    Vec2 sizeDelta{0.0f};
    Vec2 position{0.0f};
};
RectValues rectValues(const SceneObject& object, bool landscape);
/// The same from the object's rects as found beforehand (the landscape one null on a portrait
/// canvas).
RectValues rectValues(const SceneObject& object, const LandscapeRect* landscapeRect, const UiRect* rect);
UiNode canvasNode(Canvas& canvas, Vec2 screen);
UiNode childNode(const UiNode& parent, SceneObject& child);

template <class Visit>
void layoutBelow(const UiNode& node, Visit& visit) {
    for (const auto& child : node.object->children()) {
        if (!child->activeSelf()) continue;
        const UiNode n = childNode(node, *child);
        visit(n);
        layoutBelow(n, visit);
    }
}
}  // namespace ui_detail

/// Lays out a canvas and every active object below it, calling `visit(const UiNode&)` for the
/// canvas object and then each object, in hierarchy order (parents before children).
template <class Visit>
void layoutCanvas(Canvas& canvas, Vec2 screen, Visit&& visit) {
    const UiNode root = ui_detail::canvasNode(canvas, screen);
    visit(root);
    ui_detail::layoutBelow(root, visit);
}

}  // namespace ys
