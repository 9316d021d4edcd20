/*
 * Turns level progress and custom events into "analytics" records in the World's outbox; the three
 * level methods share one helper, while custom events merge their extras first.
 */
#include "platform/services/Analytics.h"

#include "platform/data/EventOutbox.h"
#include "platform/world/World.h"

namespace ys {

void LocalAnalytics::levelStarted(int level) {
    levelEvent("levelStarted", level);
}

void LocalAnalytics::levelCompleted(int level) {
    levelEvent("levelCompleted", level);
}

void LocalAnalytics::levelFailed(int level) {
    levelEvent("levelFailed", level);
}

void LocalAnalytics::customEvent(std::string_view name, int level, const nlohmann::json& params) {
    nlohmann::json recorded = {{"level", level}};
    if (params.is_object()) {
        // The argument wins over an extra of the same name: level 5 with {"level": 9, "coins": 3}
        // records {"level": 5, "coins": 3}.
        for (const auto& [key, value] : params.items())
            if (key != "level") recorded[key] = value;
    } else if (!params.is_null()) {
        recorded["params"] = params;
    }
    world_->outbox().record("analytics", name, recorded);
}

const RemoteSettings& LocalAnalytics::remoteSettings() const {
    return world_->remoteSettings();
}

void LocalAnalytics::levelEvent(std::string_view name, int level) {
    world_->outbox().record("analytics", name, {{"level", level}});
}

}  // namespace ys
