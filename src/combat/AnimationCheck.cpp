/*
 * Turns an enemy's entry into the trigger into close-range strike animations. triggerEnter filters
 * by layer and by the rig's current model, picks a direction from the x offset and hands it to
 * PlayAnim, which plays the matching state on the rig's model and on the active companions. Both
 * methods look the rig up through its static instance and give up when it is null, sharing one log
 * flag.
 */
#include "combat/AnimationCheck.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
// The rig header brings the companion type along; combat does not name companions directly.
#include "rig/GunParentScript.h"

namespace ys {

namespace {

constexpr int kCuttableLayer = 10;
/// Models above this one are firearms and have no strike.
constexpr int kLastCloseRangeModel = 3;
constexpr int kStraight = 0;
constexpr int kLeft = 1;
constexpr int kRight = 2;

// Null stands for an index outside the list, an empty slot and a model without an Animator alike,
// so callers test one pointer.
Animator* modelAnimator(const std::vector<SceneObject*>& models, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= models.size() ||
        models[static_cast<std::size_t>(index)] == nullptr)
        return nullptr;
    return models[static_cast<std::size_t>(index)]->getComponent<Animator>();
}

}  // namespace

void AnimationCheck::triggerEnter(Collider& other) {
    SceneObject& enemy = other.object();
    if (enemy.layer() != kCuttableLayer) return;
    const GunParentScript* rig = GunParentScript::instance;
    if (rig == nullptr) {
        log::once(noRigLogged_, "AnimationCheck: no GunParentScript in this scene, so nothing strikes");
        return;
    }
    const int gun = rig->currentGun;
    if (gun > kLastCloseRangeModel) return;
    // Models 2 and 3 strike straight wherever the enemy stands; only 0 and 1 go on to compare x.
    if (gun == 2 || gun == 3) {
        PlayAnim(kStraight, &enemy);
        return;
    }
    if (gun != 0 && gun != 1) return;
    const float dx = enemy.transform().position().x - transform().position().x;
    // With an interval of 0.5, an offset of 0.3 strikes straight, -0.8 left and 0.8 right.
    if (std::fabs(dx) < straightHitInterval)
        PlayAnim(kStraight, &enemy);
    else if (dx < 0.0f)
        PlayAnim(kLeft, &enemy);
    else if (dx > 0.0f)
        PlayAnim(kRight, &enemy);
}

void AnimationCheck::PlayAnim(int whichWay, SceneObject* enemy) {
    const GunParentScript* rig = GunParentScript::instance;
    if (rig == nullptr) {
        log::once(noRigLogged_, "AnimationCheck: no GunParentScript in this scene, so nothing strikes");
        return;
    }
    const std::string state = "CloseRange" + std::to_string(whichWay);
    if (Animator* own = modelAnimator(rig->GunsInside, rig->currentGun)) {
        // An enemy is recorded only once the rig's model has really played, so a model without an
        // Animator leaves it unrecorded.
        if (std::find(enemiesAnimed.begin(), enemiesAnimed.end(), enemy) == enemiesAnimed.end()) {
            own->play(state);
            enemiesAnimed.push_back(enemy);
        }
    }
    // Companions strike at every entry, even at an enemy the rig's model has struck already.
    for (const DummyGunParent* companion : rig->otherGuns) {
        if (companion == nullptr || !companion->object().activeInHierarchy()) continue;
        // The index is the rig's, but the list is the companion's own, which may be shorter.
        if (Animator* theirs = modelAnimator(companion->GunsInside, rig->currentGun)) theirs->play(state);
    }
}

}  // namespace ys
