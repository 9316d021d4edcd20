#include "platform/ui/UiLayout.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/services/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/world/World.h"

namespace ys {
namespace {

bool insideCanvas(const SceneObject& object) {
    for (const SceneObject* o = object.parent(); o != nullptr; o = o->parent())
        if (o->getComponent<Canvas>() != nullptr) return true;
    return false;
}

void gatherBelow(SceneObject& object, std::vector<Canvas*>& out) {
    if (!object.activeSelf()) return;
    if (auto* canvas = object.getComponent<Canvas>(); canvas != nullptr && canvas->enabled()) {
        out.push_back(canvas);
        return;
    }
    for (const auto& child : object.children()) gatherBelow(*child, out);
}

int drawRank(const Canvas& c) {
    return c.space == CanvasSpace::World ? 0 : 1;
}

bool drawsBefore(const Canvas& a, const Canvas& b) {
    if (drawRank(a) != drawRank(b)) return drawRank(a) < drawRank(b);
    return drawRank(a) == 1 && a.sortOrder < b.sortOrder;
}

}  // namespace

Vec3 UiNode::output(Vec2 local) const {
    const Vec4 p = toOutput * Vec4(local, 0.0f, 1.0f);
    return worldSpace ? Vec3(p) : Vec3(p.x, p.y, 0.0f);
}

std::array<Vec3, 4> UiNode::cornersOf(Vec2 min, Vec2 max) const {
    return {output(Vec2(min.x, max.y)), output(Vec2(max.x, max.y)), output(Vec2(max.x, min.y)),
            output(Vec2(min.x, min.y))};
}

Vec2 deviceScreen(World& world) {
    const Device& device = Device::of(world);
    return Vec2(static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight()));
}

Vec2 uiRectSize(const SceneObject& object, Vec2 screen) {
    if (const auto* canvas = object.getComponent<Canvas>(); canvas != nullptr && !insideCanvas(object))
        return canvas->canvasSize(screen);
    const Vec2 parent = object.parent() != nullptr ? uiRectSize(*object.parent(), screen) : Vec2(0.0f);
    if (const auto* rect = object.getComponent<UiRect>())
        return (rect->anchorMax - rect->anchorMin) * parent + rect->sizeDelta;
    return parent;
}

void gatherCanvases(World& world, std::vector<Canvas*>& out) {
    out.clear();
    for (const auto& root : world.roots()) gatherBelow(*root, out);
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
        node.toOutput = glm::scale(glm::translate(Mat4(1.0f), Vec3(0.0f, screen.y, 0.0f)), Vec3(s, -s, s));
        node.rectMin = Vec2(0.0f);
        node.rectMax = size;
    }
    return node;
}

UiNode childNode(const UiNode& parent, SceneObject& child) {
    Vec2 anchorMin(0.0f);
    Vec2 anchorMax(1.0f);
    Vec2 pivot(0.5f);
    Vec2 sizeDelta(0.0f);
    if (const auto* rect = child.getComponent<UiRect>()) {
        anchorMin = rect->anchorMin;
        anchorMax = rect->anchorMax;
        pivot = rect->pivot;
        sizeDelta = rect->sizeDelta;
    }
    const Transform& t = child.transform();
    const Vec2 parentSize = parent.rectMax - parent.rectMin;
    const Vec2 boxMin = parent.rectMin + anchorMin * parentSize;
    const Vec2 boxMax = parent.rectMin + anchorMax * parentSize;
    const Vec2 size = boxMax - boxMin + sizeDelta;
    const Vec2 pivotAt = boxMin + (boxMax - boxMin) * pivot + Vec2(t.localPosition());

    UiNode node;
    node.object = &child;
    node.worldSpace = parent.worldSpace;
    node.toOutput = glm::translate(parent.toOutput, Vec3(pivotAt, t.localPosition().z)) *
                    glm::mat4_cast(t.localRotation());
    node.toOutput = glm::scale(node.toOutput, t.localScale());
    node.rectMin = -size * pivot;
    node.rectMax = size * (Vec2(1.0f) - pivot);
    return node;
}

}  // namespace ui_detail
}  // namespace ys
