#pragma once

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// Starts the attribution tracker with the app's token.
class AdjustSdkStart : public Behaviour {
  public:
    static void describe(Fields<AdjustSdkStart>& /*f*/) {}

    void beforeFirstFrame() override;
};

}  // namespace ys
