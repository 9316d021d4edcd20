/*
 * Looks a picture's pixel size up through the world's UiSystem and copies it into the object's
 * UiRect on request.
 */
#include "platform/ui/UiImage.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace ys {

Vec2 UiImage::nativeSize() const {
    if (picture.empty()) return Vec2(0.0f);
    const UiTexture* texture = UiSystem::of(world()).pictures().find(picture.name);
    if (texture == nullptr) return Vec2(0.0f);
    return Vec2(static_cast<float>(texture->width), static_cast<float>(texture->height));
}

void UiImage::setNativeSize() {
    auto* rect = object().getComponent<UiRect>();
    if (rect == nullptr) rect = &object().addComponent<UiRect>();
    if (picture.empty()) return;
    const Vec2 size = nativeSize();
    // A picture that can't be found measures zero, so the rectangle keeps the size it had.
    if (size.x > 0.0f) rect->setSize(size);
}

}  // namespace ys
