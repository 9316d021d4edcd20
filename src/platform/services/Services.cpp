/*
 * Looks the analytics service up on each call and keeps no pointer, so callers follow what the
 * World currently provides.
 */
#include "platform/services/Services.h"

#include "platform/services/Analytics.h"
#include "platform/world/World.h"

namespace ys {

const RemoteSettings& remoteSettings(World& world) {
    if (const Analytics* service = world.service<Analytics>()) return service->remoteSettings();
    return world.remoteSettings();
}

Analytics* analytics(World& world) {
    return world.service<Analytics>();
}

}  // namespace ys
