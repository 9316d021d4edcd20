/*
 * Ends the rig's strike when the animation event arrives, and checks that the scene can supply a
 * firearm's bullets and sparks.
 */
#include "rig/SingleGun.h"

#include "combat/ObjectPooler.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneCheck.h"
#include "rig/GunParentScript.h"

namespace ys {

void SingleGun::animatonPlayingBool() {
    // The event reaches the gun model, while the flag lives on the rig.
    if (GunParentScript::instance != nullptr) GunParentScript::instance->animationPlaying = false;
    log::line("AnimEvent");
}

void SingleGun::checkScene(const SceneCheck& check) const {
    if (!canShoot) return;
    const std::vector<const ObjectPooler*> poolers = check.all<ObjectPooler>();
    if (poolers.empty()) {
        check.error(object(), "a firearm, but the scene has no ObjectPooler for its bullets");
        return;
    }
    // Only the first pooler is searched, and each missing name gives its own error.
    for (const std::string* name : {&specialBullet, &specialSpark}) {
        bool found = false;
        for (const Pool& pool : poolers.front()->pools) found = found || pool.objectName == *name;
        if (!found) check.error(object(), "no pool named \"" + *name + "\" for this gun's shots");
    }
}

}  // namespace ys
