/*
 * Looks a service up in the World at each call and keeps no pointer, so a missing one shows as
 * null or as the World's own settings.
 */
#include "game/Services.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/Analytics.h"

namespace ys {

const RemoteSettings& remoteSettings(World& world) {
    if (const Analytics* service = world.service<Analytics>()) return service->remoteSettings();
    return world.remoteSettings();
}

Analytics* analytics(World& world) {
    return world.service<Analytics>();
}

void logOnce(bool& flag, std::string_view text) {
    if (flag) return;
    flag = true;
    log::line(text);
}

}  // namespace ys
