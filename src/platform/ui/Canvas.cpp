#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiSystem.h"

namespace ys {

float Canvas::scaleFactor(Vec2 screen) const {
    if (space == CanvasSpace::World || scaleMode == CanvasScale::ConstantPixelSize) return 1.0f;
    // A broken reference resolution from a scene must not turn the layout into NaNs.
    const Vec2 reference = glm::max(referenceResolution, Vec2(1.0f));
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(std::max(screen.x, 1.0f) / reference.x);
    const float logHeight = std::log2(std::max(screen.y, 1.0f) / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vec2 Canvas::canvasSize(Vec2 screen) const {
    if (space == CanvasSpace::World) return size;
    return glm::max(screen, Vec2(1.0f)) / scaleFactor(screen);
}

void Canvas::created() {
    // Buttons below need the UI system in the frame from the first frame on.
    UiSystem::of(world());
}

}  // namespace ys
