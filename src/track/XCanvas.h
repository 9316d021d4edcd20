#pragma once

#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// The floating multiplier label ("X1.30") that pops at every ragdoll death.
class XCanvas : public Behaviour {
  public:
    /// The label of the loaded level.
    static XCanvas* instance;

    /// The label's local scale as authored.
    Vec3 startScale{1.0f};

    static void describe(Fields<XCanvas>& f) { f.field("startScale", &XCanvas::startScale); }

    void created() override;
    void destroyed() override;

    /// Shows the rig's multiplier (capping it at 3 first) in `color`; the label stays where
    /// the scene placed it, so `startPositon` is not used.
    void Summon(const Vec3& startPositon, const Color& color);

  private:
    bool noRigLogged_ = false;
    bool noTextLogged_ = false;
};

}  // namespace ys
