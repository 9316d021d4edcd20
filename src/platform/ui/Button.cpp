#include "platform/ui/Button.h"

#include "platform/ui/UiSystem.h"

namespace ys {

void Button::created() {
    // Taps are handled by the UI system, which must be in the frame from now on.
    UiSystem::of(world());
}

}  // namespace ys
