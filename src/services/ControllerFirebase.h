#pragma once

#include <string>

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

class CrashReporting;
struct AdImpression;

/// Starts the analytics-and-crash-reporting service and forwards every advert impression to it
/// as two revenue events. Belongs in a scene loaded once per run: each one created adds an
/// impression subscription that outlives it, so a second would send every impression twice.
class ControllerFirebase : public Behaviour {
  public:
    static void describe(Fields<ControllerFirebase>& /*f*/) {}

    void created() override;

  private:
    /// Called on whichever thread the advertising service reports from, after this component
    /// may be gone: it takes the service and the mediation platform's name instead of `this`.
    static void OnImpressionTrackedEvent(CrashReporting& crash, const std::string& adPlatform,
                                         const AdImpression& impressionData);
};

}  // namespace ys
