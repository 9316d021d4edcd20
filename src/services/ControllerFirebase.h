#pragma once

#include <string>

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

struct AdImpression;

/// Starts the analytics-and-crash-reporting service and forwards every advert impression to it
/// as two revenue events. Belongs in a scene loaded once per run.
class ControllerFirebase : public Behaviour {
  public:
    static void describe(Fields<ControllerFirebase>& /*f*/) {}

    void created() override;
};

}  // namespace ys
