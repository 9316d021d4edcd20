/*
 * Hands one registry in turn to the animation, fx, UI, physics and rendering modules, so that a
 * single call adds the component types of all five to it.
 */
#include "platform/PlatformComponents.h"

#include "platform/anim/AnimComponents.h"
#include "platform/fx/FxComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiComponents.h"

namespace ys {

void registerPlatformComponents(ComponentRegistry& registry) {
    registerAnimComponents(registry);
    registerFxComponents(registry);
    registerUiComponents(registry);
    registerPhysicsComponents(registry);
    registerRenderComponents(registry);
}

}  // namespace ys
