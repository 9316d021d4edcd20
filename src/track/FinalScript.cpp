#include "track/FinalScript.h"

#include "combat/EnemyScript.h"
#include "platform/core/SceneObject.h"

namespace ys {

void FinalScript::created() {
    // Only what stands on the track when the zone opens fights the finish run; an enemy the
    // designer has switched off stays out of the count.
    for (EnemyScript* enemy : object().getComponentsInChildren<EnemyScript>(Inactive::Skip))
        finalEnemies.push_back(&enemy->object());
}

}  // namespace ys
