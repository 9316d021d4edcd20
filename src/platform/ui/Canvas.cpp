#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiSystem.h"

namespace ys {

float Canvas::scaleFactor(Vec2 screen) const {
    if (space == CanvasSpace::World || scaleMode == CanvasScale::ConstantPixelSize) return 1.0f;
    // A broken reference resolution from a scene must not turn the layout into NaNs.
    const Vec2 reference = glm::max(referenceResolution, Vec2(1.0f));
    const Vec2 ratio = glm::max(screen, Vec2(1.0f)) / reference;
    if (scaleMode == CanvasScale::Expand) return std::min(ratio.x, ratio.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(ratio.x);
    const float logHeight = std::log2(ratio.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vec2 Canvas::canvasSize(Vec2 screen) const {
    if (space == CanvasSpace::World) return size;
    return glm::max(screen, Vec2(1.0f)) / scaleFactor(screen);
}

bool Canvas::landscape(Vec2 screen) const {
    if (space == CanvasSpace::World) return false;
    const Vec2 units = canvasSize(screen);
    return units.x > units.y;
}

void Canvas::created() {
    // Buttons below need the UI system in the frame from the first frame on.
    UiSystem::of(world());
}

}  // namespace ys
