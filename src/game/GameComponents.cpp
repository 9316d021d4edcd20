#include "game/GameComponents.h"

#include "platform/scene/ComponentRegistry.h"

void registerGameComponents(ys::ComponentRegistry& /*registry*/) {
    // The game's components register here as they are written.
}
