/*
 * Sets up two independent things as the component is created: the crash-reporting service, once
 * its dependency check reports back, and a listener that turns advert impressions into analytics
 * events. The listener holds the service pointer and its own copy of the platform name, not the
 * component, so it works without the scene. Without the crash-reporting service neither is set up;
 * without the advertising service only the first is.
 */
#include "services/ControllerFirebase.h"

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Adverts.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/CrashReporting.h"
#include "platform/world/World.h"

namespace ys {

void ControllerFirebase::created() {
    CrashReporting* crash = world().service<CrashReporting>();
    if (crash == nullptr) {
        log::line("ControllerFirebase: no crash-reporting service; advert impressions are not forwarded");
        return;
    }
    // The continuation runs on a worker thread: it may reach the service and the log, nothing
    // of the scene.
    crash->checkAndFixDependencies([crash](DependencyStatus status) {
        // Collection is switched on whatever the check reports; only the default app depends on
        // the Available status.
        crash->setAnalyticsCollectionEnabled(true);
        if (status == DependencyStatus::Available)
            crash->useDefaultApp();
        else
            log::line(
                "ControllerFirebase: not all dependencies of the crash-reporting service were resolved: " +
                std::string(dependencyStatusName(status)));
    });

    // Does not wait for the dependency check, whose callback may run before or after the listener
    // is added.
    Adverts* ads = world().service<Adverts>();
    if (ads == nullptr) {
        log::line("ControllerFirebase: no advertising service; advert impressions are not forwarded");
        return;
    }
    // Never removed: impressions keep coming after this scene has gone.
    ads->addImpressionListener(
        [crash, adPlatform = BuildSettings::of(world()).getString("/ads/platform", "")](
            const AdImpression& impression) { OnImpressionTrackedEvent(*crash, adPlatform, impression); });
}

void ControllerFirebase::OnImpressionTrackedEvent(CrashReporting& crash, const std::string& adPlatform,
                                                  const AdImpression& impressionData) {
    // An impression without revenue is still sent, with a value of 0.
    const double revenue = impressionData.revenue.value_or(0.0);
    const std::vector<EventParameter> parameters = {
        {"ad_platform", adPlatform},
        {"ad_source", impressionData.network},
        {"ad_unit_name", impressionData.adUnitName},
        {"ad_format", impressionData.adFormat},
        {"value", revenue},
        {"currency", impressionData.currency},
        {"precision", impressionData.precision},
    };
    // Both events carry the same parameters, so revenue summed over the two names counts twice.
    crash.logEvent("ad_impression", parameters);
    crash.logEvent("custom_ad_impression", parameters);
}

}  // namespace ys
