#pragma once

#include <vector>

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// A trigger volume riding with the rig: a cuttable enemy entering it makes the close-range
/// models (the rig's and the companions') strike straight, left or right.
class AnimationCheck : public Behaviour {
  public:
    /// Half-width along x of the band in which an enemy counts as straight ahead.
    float straightHitInterval = 0.0f;
    /// Enemies the rig's own model has already struck at.
    std::vector<SceneObject*> enemiesAnimed;

    static void describe(Fields<AnimationCheck>& f) {
        f.field("straightHitInterval", &AnimationCheck::straightHitInterval,
                "Half-width along x, in world units, of the band in which an enemy counts as straight ahead; "
                "outside it the strike goes left or right")
            .field("enemiesAnimed", &AnimationCheck::enemiesAnimed);
    }

    void triggerEnter(Collider& other) override;
    /// Plays "CloseRange" + `whichWay` (0 straight, 1 left, 2 right) on the rig's model and on
    /// the same model of every companion that is out.
    void PlayAnim(int whichWay, SceneObject* enemy);

  private:
    bool noRigLogged_ = false;
};

}  // namespace ys
