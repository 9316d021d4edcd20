/*
 * Prepares an enemy when it is created and carries out its two endings. created picks a skin, then
 * either hides the split halves or holds the ragdoll limbs still, depending on canCut. CutEnemy
 * later shows the halves and throws them apart, while Die frees the limbs and throws them along a
 * direction. Both endings switch off a collider on the enemy and change the rig's kill counter,
 * which they reach through rigOrLog. A missing piece is logged through its flag in missingLogged_,
 * and the steps that do not need it still run.
 */
#include "combat/EnemyScript.h"

#include <string>

#include "level/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SpringBone.h"
#include "platform/core/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneCheck.h"
#include "platform/services/Haptics.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"
#include "services/Notification.h"
#include "track/GateEffect.h"
#include "track/XCanvas.h"

namespace ys {

namespace {

/// Cuttable enemies stand here, the only layer the melee check reacts to.
constexpr int kCuttableEnemyLayer = 10;
/// The kill counter stops rising through cuts once it has reached this.
constexpr int kCutKillCap = 18;
constexpr Color kDeadGrey{0.5f, 0.5f, 0.5f, 1.0f};
/// The multiplier label pops up above the enemy's head.
constexpr Vec3 kLabelLift{0.0f, 1.7f, 0.0f};

}  // namespace

void EnemyScript::created() {
    if (dummyMaterials.empty()) {
        log::once(missingLogged_.skins, "EnemyScript on \"" + object().path() +
                                            "\": no dummyMaterials to pick a skin from; it keeps its own");
    } else {
        // The upper bound is excluded, so three skins give 0, 1 or 2; an empty list has to be
        // caught above because it has no valid index. The skin goes on before the halves are
        // hidden below, as this search does not ask for inactive objects.
        const int pick = world().random().range(0, static_cast<int>(dummyMaterials.size()));
        const MaterialRef& skin = dummyMaterials[static_cast<std::size_t>(pick)];
        for (MeshRenderer* renderer : object().getComponentsInChildren<MeshRenderer>())
            renderer->setMaterial(skin);
    }

    if (canCut) {
        for (SceneObject* piece : {top, bottom, dummyArmature})
            if (piece != nullptr) piece->setActive(false);
        object().setLayer(kCuttableEnemyLayer);
    } else {
        Ragdoll(false);
    }
}

// Reports ahead of play what created, CutEnemy and Die would otherwise only log or skip. The
// halves and the SpringBone matter to a cut alone, so an enemy with canCut off is done at the
// early return.
void EnemyScript::checkScene(const SceneCheck& check) const {
    if (dummyMaterials.empty())
        check.error(object(), "EnemyScript has no dummyMaterials to pick a skin from");
    if (object().getComponentInChildren<MeshRenderer>() == nullptr)
        check.error(object(), "EnemyScript: the enemy has no MeshRenderer to take its skin");
    if (object().getComponent<BoxCollider>() == nullptr)
        check.error(object(), "EnemyScript: the enemy has no BoxCollider for bullets and the rig to meet");
    if (!canCut) return;
    const struct {
        SceneObject* piece;
        const char* name;
    } pieces[] = {{top, "top"}, {bottom, "bottom"}, {dummyArmature, "dummyArmature"}};
    for (const auto& p : pieces)
        if (p.piece == nullptr)
            check.error(object(), std::string("EnemyScript can be cut but has no ") + p.name);
    if (bottom != nullptr && bottom->getComponent<MeshRenderer>() == nullptr)
        check.error(object(), "EnemyScript: the bottom half has no MeshRenderer to size its tipping push");
    if (object().getComponentInChildren<SpringBone>(Inactive::Include) == nullptr)
        check.error(object(), "EnemyScript can be cut but has no SpringBone below it");
}

void EnemyScript::CutEnemy(float force) {
    haptic(world(), HapticKind::Medium);
    // Found before the halves leave the enemy's hierarchy.
    springBone_ = object().getComponentInChildren<SpringBone>(Inactive::Include);

    // Switched off before the halves appear, so the whole body's collider neither meets another
    // bullet nor stands in the way of the pieces.
    if (auto* collider = object().getComponent<Collider>()) collider->setEnabled(false);

    if (mainEnemy != nullptr) mainEnemy->setActive(false);
    if (top != nullptr) top->setActive(true);
    if (dummyArmature != nullptr) dummyArmature->setActive(true);
    if (bottom != nullptr) bottom->setActive(true);

    if (bottom != nullptr) bottom->setParent(nullptr, true);

    if (dummyArmature != nullptr) {
        // The Body is added only now, so the upper half is not simulated before the cut. It is
        // pushed equally up and forward, while the lower half gets a fifth of the force and no
        // lift.
        dummyArmature->addComponent<Body>().addForce(Vec3(0.0f, force, force), ForceMode::Force);
        dummyArmature->setParent(nullptr, true);
        world().tweens().rotateEuler(dummyArmature->transform(), Vec3(-90.0f, 0.0f, 0.0f), 1.0f);
    } else {
        log::once(missingLogged_.armature,
                  "EnemyScript on \"" + object().path() + "\": no dummyArmature, so no upper half flies");
    }

    if (bottom != nullptr) {
        Body& body = bottom->addComponent<Body>();
        if (auto* renderer = bottom->getComponent<MeshRenderer>()) {
            // The sideways offset is half the piece's size in y: at x = 2 with a height of 1, the
            // push acts at x = 2.5.
            const Vec3 p = bottom->transform().position();
            const Vec3 s = renderer->bounds().size();
            // Pushed off-centre so the lower half tips over as it slides.
            body.addForceAtPosition(Vec3(0.0f, 0.0f, force / 5.0f), Vec3(p.x + s.y * 0.5f, p.y, p.z),
                                    ForceMode::Force);
        } else {
            log::once(missingLogged_.bottomRenderer,
                      "EnemyScript on \"" + object().path() +
                          "\": the bottom half has no MeshRenderer; it is not pushed");
        }
        bottom->addComponent<MeshCollider>().convex = true;
    } else {
        log::once(missingLogged_.bottom,
                  "EnemyScript on \"" + object().path() + "\": no bottom half to throw");
    }

    if (GunParentScript* rig = rigOrLog()) {
        // The test comes before the increment, so a counter at 18 still rises to 19, and from 19
        // on cuts add nothing.
        if (rig->manKilled <= kCutKillCap) rig->manKilled += 1;
    }

    setEnabled(false);
    startSequence(switchSpringBoneOffLater());
}

void EnemyScript::Die(const Vec3& direction) {
    // The limbs must be freed before the throw further down, because a kinematic body does not
    // respond to impulses.
    Ragdoll(true);
    haptic(world(), HapticKind::Medium);

    if (Notification* notice = Notification::instance) {
        // Only a notice that has fully popped up and is resting starts again.
        if (notice->transform().localScale().x == 1.0f) startSequence(notice->openNot());
    } else {
        log::once(missingLogged_.notice,
                  "EnemyScript: no Notification in this scene, so deaths pop no notice");
    }

    MeshRenderer* renderer = object().getComponentInChildren<MeshRenderer>();
    if (renderer == nullptr)
        log::once(missingLogged_.renderer,
                  "EnemyScript on \"" + object().path() +
                      "\": no MeshRenderer, so the death label is white and nothing greys");
    GunParentScript* rig = rigOrLog();

    // The label shows the multiplier as it was before this death's share is added.
    if (XCanvas* label = XCanvas::instance) {
        // Takes the renderer's colour before the tween below starts turning it grey, so the label
        // matches the skin the enemy wore alive.
        label->Summon(transform().position() + kLabelLift,
                      renderer != nullptr ? renderer->color() : Color(1.0f));
    } else {
        log::once(missingLogged_.label,
                  "EnemyScript: no XCanvas in this scene, so deaths show no multiplier label");
    }
    if (rig != nullptr) rig->xAmount += 0.1f;

    if (renderer != nullptr) {
        // The renderer's own copy: neighbours wearing the same skin keep their colour.
        Material& own = renderer->material();
        world().tweens().value(&own, &object(), own.color, kDeadGrey, 0.3f, &Material::applyColor, &own);
    }

    // With its box off the enemy meets no further bullet, which could otherwise run Die again and
    // charge the rig twice for one enemy.
    if (auto* box = object().getComponent<BoxCollider>()) {
        box->setEnabled(false);
    } else {
        log::once(missingLogged_.box,
                  "EnemyScript on \"" + object().path() + "\": no BoxCollider to switch off");
    }

    if (GameManager* level = GameManager::instance) {
        // With a throw force of 5, a direction of (0, 2, 3) gives the impulse (0, 5, 15). The
        // direction is not normalised, so a faster bullet throws the limbs farther forward.
        const float t = level->enemyThrowForce;
        const Vec3 impulse(t * direction.x, t, t * direction.z);
        for (Body* limb : object().getComponentsInChildren<Body>())
            if (!limb->object().compareTag("Enemy")) limb->addForce(impulse, ForceMode::Impulse);
    } else {
        log::once(missingLogged_.level,
                  "EnemyScript: no GameManager in this scene, so the limbs are not thrown");
    }

    // The effects above work without a rig; the bookkeeping from here on needs one.
    if (rig == nullptr) return;
    rig->FinalEnemyRemove(&object());
    // A counter of 1 or more pays for this death with 4 and may go negative: 2 becomes -2. The
    // next death then finds it below 1 and costs 75 power and a LevelDown sequence instead.
    if (rig->manKilled >= 1) {
        rig->manKilled -= 4;
    } else {
        // Widened before the subtraction so that a power near the lowest int cannot overflow on
        // the way into saturatedPower.
        rig->currentPower = saturatedPower(static_cast<long long>(rig->currentPower) - 75);
        startSequence(rig->LevelDown(1));
    }
}

void EnemyScript::Ragdoll(bool open) {
    // A running Animator would keep writing the limb poses over the physics. Holding the limbs
    // still again does not switch it back on.
    if (open)
        if (auto* animator = object().getComponent<Animator>()) animator->setEnabled(false);
    for (Body* limb : object().getComponentsInChildren<Body>()) {
        // The Body on the enemy itself carries the Enemy tag and is passed over; Die skips it by
        // the same test when it throws the limbs.
        if (limb->object().compareTag("Enemy")) continue;
        limb->setKinematic(!open);
        limb->setUseGravity(open);
    }
}

GunParentScript* EnemyScript::rigOrLog() {
    if (GunParentScript::instance == nullptr)
        log::once(missingLogged_.rig,
                  "EnemyScript: no GunParentScript in this scene, so deaths count for nothing");
    return GunParentScript::instance;
}

// Relies on the pointer CutEnemy stored: by now both halves have left this object's hierarchy, and
// a fresh search from here would miss a bone they carry.
Sequence EnemyScript::switchSpringBoneOffLater() {
    co_await seconds(2.0);
    if (springBone_ != nullptr) {
        springBone_->setEnabled(false);
    } else {
        log::once(missingLogged_.springBone,
                  "EnemyScript on \"" + object().path() + "\": no SpringBone to switch off after the cut");
    }
}

}  // namespace ys
