#pragma once

#include <vector>

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// The finish line: gathers the enemies the rig fights on its finish run.
class FinalScript : public Behaviour {
  public:
    /// The final enemies: what the scene lists, then every active enemy below this object.
    std::vector<SceneObject*> finalEnemies;

    static void describe(Fields<FinalScript>& f) { f.field("finalEnemies", &FinalScript::finalEnemies); }

    void created() override;
};

}  // namespace ys
