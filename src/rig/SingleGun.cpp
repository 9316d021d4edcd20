#include "rig/SingleGun.h"

#include "platform/core/Log.h"
#include "rig/GunParentScript.h"

namespace ys {

void SingleGun::animatonPlayingBool() {
    if (GunParentScript::instance != nullptr) GunParentScript::instance->animationPlaying = false;
    log::line("AnimEvent");
}

}  // namespace ys
