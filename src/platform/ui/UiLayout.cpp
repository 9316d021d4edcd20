/*
 * Turns the anchors, pivots and transforms of UI objects into placed rectangles. gatherCanvases
 * picks and orders the root canvases; for each, canvasNode makes the first node and childNode
 * derives every further node from its parent's, so matrix, alpha and orientation flow down the
 * tree. uiRectSize takes the opposite route, climbing from one object to its canvas to get a size
 * without a full layout. Both routes read an object's rectangle through rectValues, which keeps
 * their sizes in step.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/services/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/UiRect.h"
#include "platform/world/World.h"

namespace ys {
namespace {

// The search starts at the parent, so an object's own canvas doesn't count. rectSize relies on
// this: a nested canvas is sized by its anchors like any other object, and only the outermost one
// takes its size from the screen.
bool insideCanvas(const SceneObject& object) {
    for (const SceneObject* o = object.parent(); o != nullptr; o = o->parent())
        if (o->getComponent<Canvas>() != nullptr) return true;
    return false;
}

/// The canvas a UI object is laid out in: the outermost one at or above it.
const Canvas* layoutRoot(const SceneObject& object) {
    const Canvas* root = nullptr;
    for (const SceneObject* o = &object; o != nullptr; o = o->parent())
        if (const auto* canvas = o->getComponent<Canvas>()) root = canvas;
    return root;
}

}  // namespace

namespace ui_detail {

RectValues rectValues(const SceneObject& object, bool landscape) {
    // Portrait asks for no landscape rect: every layout check reads these, and each type asked
    // takes one of the object's few remembered look-ups.
    return rectValues(object, landscape ? object.getComponent<LandscapeRect>() : nullptr,
                      object.getComponent<UiRect>());
}

// An enabled LandscapeRect replaces all five values, position included, so the transform's x and y
// are then ignored. Otherwise the position comes from the transform even when there is no UiRect,
// and the anchors keep their defaults of 0 and 1, which fill the parent.
RectValues rectValues(const SceneObject& object, const LandscapeRect* landscapeRect, const UiRect* rect) {
    if (landscapeRect != nullptr && landscapeRect->enabled())
        return {landscapeRect->anchorMin, landscapeRect->anchorMax, landscapeRect->pivot,
                landscapeRect->sizeDelta, landscapeRect->position};
    RectValues r;
    if (rect != nullptr) r = {rect->anchorMin, rect->anchorMax, rect->pivot, rect->sizeDelta, Vec2(0.0f)};
    r.position = Vec2(object.transform().localPosition());
    return r;
}

}  // namespace ui_detail

namespace {

using ui_detail::RectValues;
using ui_detail::rectValues;

// Recurses upwards until it meets the outermost canvas, or an object without a parent, whose
// parent size counts as zero. For a parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of
// 20 give 0.5 * 800 + 20 = 420.
Vec2 rectSize(const SceneObject& object, Vec2 screen, bool landscape) {
    if (const auto* canvas = object.getComponent<Canvas>(); canvas != nullptr && !insideCanvas(object))
        return canvas->canvasSize(screen);
    const Vec2 parent =
        object.parent() != nullptr ? rectSize(*object.parent(), screen, landscape) : Vec2(0.0f);
    const RectValues r = rectValues(object, landscape);
    return (r.anchorMax - r.anchorMin) * parent + r.sizeDelta;
}

float groupAlpha(const SceneObject& object) {
    const auto* group = object.getComponent<CanvasGroup>();
    return group != nullptr && group->enabled() ? std::clamp(group->alpha, 0.0f, 1.0f) : 1.0f;
}

/// Whether an enabled canvas above `object` draws it (so its own canvas is not drawn as a root).
bool belowEnabledCanvas(const SceneObject& object) {
    for (const SceneObject* p = object.parent(); p != nullptr; p = p->parent())
        if (const auto* canvas = p->getComponent<Canvas>(); canvas != nullptr && canvas->enabled())
            return true;
    return false;
}

int drawRank(const Canvas& c) {
    return c.space == CanvasSpace::World ? 0 : 1;
}

// Equal canvases must compare false both ways: the insertion sort in gatherCanvases then leaves
// them in the order they were listed. World canvases ignore sortOrder.
bool drawsBefore(const Canvas& a, const Canvas& b) {
    if (drawRank(a) != drawRank(b)) return drawRank(a) < drawRank(b);
    return drawRank(a) == 1 && a.sortOrder < b.sortOrder;
}

}  // namespace

Vec3 UiNode::output(Vec2 local) const {
    const Vec4 p = toOutput * Vec4(local, 0.0f, 1.0f);
    return worldSpace ? Vec3(p) : Vec3(p.x, p.y, 0.0f);
}

// Rectangle space has y up, so the top corners take max.y, even on screen canvases, where toOutput
// flips y.
std::array<Vec3, 4> UiNode::cornersOf(Vec2 min, Vec2 max) const {
    return {output(Vec2(min.x, max.y)), output(Vec2(max.x, max.y)), output(Vec2(max.x, min.y)),
            output(Vec2(min.x, min.y))};
}

Vec2 deviceScreen(World& world) {
    const Device& device = Device::of(world);
    return Vec2(static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight()));
}

Vec2 uiRectSize(const SceneObject& object, Vec2 screen) {
    const Canvas* root = layoutRoot(object);
    return rectSize(object, screen, root != nullptr && root->landscape(screen));
}

LandscapeRect* landscapeRectInEffect(const SceneObject& object, Vec2 screen) {
    auto* l = object.getComponent<LandscapeRect>();
    if (l == nullptr || !l->enabled()) return nullptr;
    const Canvas* root = layoutRoot(object);
    return root != nullptr && root->landscape(screen) ? l : nullptr;
}

void gatherCanvases(World& world, std::vector<Canvas*>& out) {
    out.clear();
    // The scene keeps its canvases listed, so a frame doesn't walk every object to find them.
    for (Component* component : world.componentsOfType<Canvas>()) {
        auto* canvas = static_cast<Canvas*>(component);
        if (canvas->enabled() && canvas->object().activeInHierarchy() &&
            !belowEnabledCanvas(canvas->object()))
            out.push_back(canvas);
    }
    // Insertion sort: stable, in place, and there are only a handful of canvases.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && drawsBefore(*out[j], *out[j - 1]); --j)
            std::swap(out[j], out[j - 1]);
}

bool quadContains(const std::array<Vec3, 4>& c, Vec2 point) {
    bool anyPositive = false;
    bool anyNegative = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 a(c[i]);
        const Vec2 b(c[(i + 1) % 4]);
        // The sign tells on which side of the edge a to b the point lies. Inside a convex quad the
        // signs agree for all four edges, whichever the winding; a point on an edge gives zero
        // there and still counts as inside.
        const float cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        anyPositive = anyPositive || cross > 0.0f;
        anyNegative = anyNegative || cross < 0.0f;
    }
    // A degenerate quad (scaled to zero) contains nothing.
    return !(anyPositive && anyNegative) && (anyPositive || anyNegative);
}

namespace ui_detail {

UiNode canvasNode(Canvas& canvas, Vec2 screen) {
    UiNode node;
    node.object = &canvas.object();
    const Vec2 size = canvas.canvasSize(screen);
    if (canvas.space == CanvasSpace::World) {
        node.worldSpace = true;
        node.toOutput = glm::scale(canvas.transform().localToWorld(), Vec3(canvas.unitsPerPixel));
        node.rectMin = -size * 0.5f;
        node.rectMax = size * 0.5f;
    } else {
        // Canvas units have y up from the bottom edge; screen pixels have y down from the top.
        const float s = canvas.scaleFactor(screen);
        // The negative y scale flips the axis and the translation moves the origin to the bottom
        // edge. On a screen 1200 high with a factor of 2, canvas y 100 lands at 1200 - 200 = 1000.
        node.toOutput = glm::scale(glm::translate(Mat4(1.0f), Vec3(0.0f, screen.y, 0.0f)), Vec3(s, -s, s));
        node.rectMin = Vec2(0.0f);
        node.rectMax = size;
        node.landscape = canvas.landscape(screen);
    }
    node.alpha = groupAlpha(canvas.object());
    return node;
}

UiNode childNode(const UiNode& parent, SceneObject& child) {
    const RectValues r = rectValues(child, parent.landscape);
    const Transform& t = child.transform();
    const Vec2 parentSize = parent.rectMax - parent.rectMin;
    const Vec2 boxMin = parent.rectMin + r.anchorMin * parentSize;
    const Vec2 boxMax = parent.rectMin + r.anchorMax * parentSize;
    const Vec2 size = boxMax - boxMin + r.sizeDelta;
    // In an 800 x 600 parent starting at 0,0, with both anchors and the pivot at 0.5, sizeDelta
    // 100 x 40 and position 10,20, the pivot lands at 410,320 and the rectangle runs from -50,-20
    // to 50,20 around it.
    const Vec2 pivotAt = boxMin + (boxMax - boxMin) * r.pivot + r.position;

    UiNode node;
    node.object = &child;
    node.worldSpace = parent.worldSpace;
    node.landscape = parent.landscape;
    node.alpha = parent.alpha * groupAlpha(child);
    // Scale applies first, then rotation, then the move to the pivot point. As the node's origin
    // is its pivot, both turn and scale about it, and descendants inherit them through this
    // matrix.
    node.toOutput = glm::translate(parent.toOutput, Vec3(pivotAt, t.localPosition().z)) *
                    glm::mat4_cast(t.localRotation());
    node.toOutput = glm::scale(node.toOutput, t.localScale());
    node.rectMin = -size * r.pivot;
    node.rectMax = size * (Vec2(1.0f) - r.pivot);
    return node;
}

}  // namespace ui_detail
}  // namespace ys
