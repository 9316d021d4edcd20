/*
 * Ties each effect component class to the name string the registry will hold it under.
 */
#include "platform/fx/FxComponents.h"

#include "platform/fx/ParticleSystem.h"
#include "platform/fx/Trail.h"
#include "platform/scene/ComponentRegistry.h"

namespace ys {

void registerFxComponents(ComponentRegistry& registry) {
    registry.add<ParticleSystem>("ParticleSystem").add<Trail>("Trail");
}

}  // namespace ys
