#include "platform/PlatformComponents.h"

#include "platform/scene/ComponentRegistry.h"

namespace ys {

void registerPlatformComponents(ComponentRegistry& /*registry*/) {
    // Engine component types (colliders, renderers, texts...) register here as they are added.
}

}  // namespace ys
