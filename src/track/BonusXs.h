#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// The bonus row behind the finish line: one label per step, 1.0, 1.1, 1.2 and on.
class BonusXs : public Behaviour {
  public:
    /// The row's steps in running order.
    std::vector<Transform*> xsList;
    /// The label template.
    TemplateRef xCanvas;
    int startX = 0;
    int startDot = 0;
    Vec3 canvasPos{0.0f};
    Vec3 canvasRot{0.0f};

    static void describe(Fields<BonusXs>& f) {
        f.field("xsList", &BonusXs::xsList,
                "The row's steps in running order, one label each: 1.0, 1.1, 1.2 and on")
            .field("xCanvas", &BonusXs::xCanvas, "The label template")
            .field("startX", &BonusXs::startX)
            .field("startDot", &BonusXs::startDot)
            .field("canvasPos", &BonusXs::canvasPos, "Local position of each label under its step")
            .field("canvasRot", &BonusXs::canvasRot,
                   "Local Euler angles of each label under its step, in degrees");
    }

    void created() override;

  private:
    bool noTemplateLogged_ = false;
};

}  // namespace ys
