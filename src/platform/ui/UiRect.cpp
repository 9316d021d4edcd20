/*
 * Converts between a rectangle's laid-out size and its stored sizeDelta, measuring on the Device's
 * current screen; positions are read from and written to the object's transform.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/SceneObject.h"
#include "platform/services/Device.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/UiLayout.h"

namespace ys {

Vec2 UiRect::parentSize() const {
    const SceneObject* parent = object().parent();
    if (parent == nullptr) return Vec2(0.0f);
    return uiRectSize(*parent, deviceScreen(world()));
}

Vec2 UiRect::size() const {
    return uiRectSize(object(), deviceScreen(world()));
}

void UiRect::setSize(Vec2 size) {
    if (auto* landscape = landscapeRectInEffect(object(), deviceScreen(world()))) {
        // Solves rectSize for sizeDelta: with anchors 0 and 1 in a parent 800 wide, a width of 600
        // stores 600 - 800 = -200.
        landscape->sizeDelta = size - (landscape->anchorMax - landscape->anchorMin) * parentSize();
        return;
    }
    sizeDelta = size - (anchorMax - anchorMin) * parentSize();
}

Vec2 UiRect::anchoredPosition() const {
    const Vec3& p = transform().localPosition();
    return Vec2(p.x, p.y);
}

void UiRect::setAnchoredPosition(Vec2 position) {
    const Vec3& p = transform().localPosition();
    transform().setLocalPosition(Vec3(position, p.z));
}

}  // namespace ys
