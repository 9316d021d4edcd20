/*
 * Brings up to two companion guns out beside the rig and starts their model switches as sequences
 * of the rig. A weapon door comes in through DoubleGun, which first starts the rig's own LevelUp
 * and then turns guns of otherGuns on in list order. startCompanionSwitches passes a switch on to
 * the guns that are already out. A gun brought out is made active before its ActivateCurrentGun
 * sequence starts.
 */
#include "rig/GunParentScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "combat/EnemyScript.h"
#include "combat/ObjectPooler.h"
#include "level/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/Trail.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/WorldBend.h"
#include "platform/services/Haptics.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiTweens.h"
#include "platform/world/World.h"
#include "rig/GunModels.h"
#include "rig/SingleGun.h"
#include "services/Notification.h"
#include "track/FinalScript.h"
#include "track/GateEffect.h"
#include "track/SingleDoor.h"

namespace ys {

// Bringing the companion guns out and keeping them in step with the rig.

void GunParentScript::startCompanionSwitches(bool ChangedLevel) {
    for (DummyGunParent* companion : otherGuns)
        if (companion->object().activeInHierarchy())
            startSequence(companion->ActivateCurrentGun(ChangedLevel));
}

void GunParentScript::bringOut(DummyGunParent& companion) {
    companion.object().setActive(true);
    world().tweens().scale(companion.transform(), Vec3(0.8f), 0.2f);
}

void GunParentScript::DoubleGun(int multiAmountGun) {
    startSequence(LevelUp(0));
    if (otherGuns.empty()) {
        log::once(noCompanionsLogged_, "GunParentScript: the rig has no companion guns to bring out");
        return;
    }
    // Nonzero asks for both at once, whatever the number: a list of three guns brings out two, a
    // list of one brings out that one.
    if (multiAmountGun != 0) {
        if (otherGuns.size() < 2)
            log::once(oneCompanionLogged_, "GunParentScript: the rig has only one companion gun");
        const std::size_t out = std::min<std::size_t>(otherGuns.size(), 2);
        for (std::size_t i = 0; i < out; ++i) bringOut(*otherGuns[i]);
        for (std::size_t i = 0; i < out; ++i) startSequence(otherGuns[i]->ActivateCurrentGun(true));
        return;
    }
    // One at a time: the second once the first is out.
    const std::size_t taken = otherGuns[0]->object().activeInHierarchy() ? 1 : 0;
    // With the first gun out and no second in the list, taken is 1 and the size is 1, so nothing
    // more comes out. With both out, taken is 1 again and the second gun goes through the same
    // steps once more.
    if (taken >= otherGuns.size()) {
        log::once(oneCompanionLogged_, "GunParentScript: the rig has only one companion gun");
        return;
    }
    DummyGunParent& companion = *otherGuns[taken];
    companion.object().setActive(true);
    startSequence(companion.ActivateCurrentGun(true));
    world().tweens().scale(companion.transform(), Vec3(0.8f), 0.2f);
}

}  // namespace ys
