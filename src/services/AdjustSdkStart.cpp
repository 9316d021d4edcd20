#include "services/AdjustSdkStart.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/services/Attribution.h"
#include "platform/services/BuildSettings.h"
#include "platform/world/World.h"

namespace ys {

void AdjustSdkStart::beforeFirstFrame() {
    Attribution* tracker = world().service<Attribution>();
    if (tracker == nullptr) {
        log::line("AdjustSdkStart: no attribution tracker; nothing started");
        return;
    }
    const BuildSettings& settings = BuildSettings::of(world());
    // The token is a secret of the build: no log line shows it.
    const std::string appToken = settings.getString("/attribution/appToken", "");
    if (appToken.empty()) {
        log::line(
            "AdjustSdkStart: the build settings have no /attribution/appToken; the tracker is not started");
        return;
    }
    std::string environment = settings.getString("/attribution/environment", "production");
    if (environment != "production" && environment != "sandbox") {
        // The tracker knows only these two environments.
        log::line(
            "AdjustSdkStart: /attribution/environment is neither production nor sandbox; using production");
        environment = "production";
    }
    // The quietest log level, and leave to suppress it, so the tracker writes nothing to the log.
    tracker->start(appToken,
                   {{"environment", environment}, {"allowSuppressLogLevel", true}, {"logLevel", "suppress"}});
}

}  // namespace ys
