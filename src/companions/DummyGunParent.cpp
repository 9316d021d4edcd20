/*
 * Lets a companion carry the same gun model as the rig and fire on its own timer. created collects
 * the models and starts ActivateCurrentGun, which grows the rig's current model, shrinks the
 * others and copies bullet, spark, interval and muzzle from that model's SingleGun. everyFrame
 * counts shootCounter down once the level has started and canShoot is set, then Shoot fires
 * through the ObjectPooler. No shot can leave before the sequence has supplied a muzzle point.
 */
#include "companions/DummyGunParent.h"

#include <algorithm>
#include <string>

#include "combat/ObjectPooler.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/tween/TweenEngine.h"
#include "platform/world/World.h"
#include "rig/GunModels.h"
#include "rig/GunParentScript.h"
#include "rig/SingleGun.h"

namespace ys {

namespace {

// A scene without a rig counts as not finished, so the normal interval and bullet size apply.
bool rigOnFinish() {
    return GunParentScript::instance != nullptr && GunParentScript::instance->onFinish;
}

}  // namespace

void DummyGunParent::created() {
    canShoot = false;
    collectGunModels(object(), GunsInside, GunsScale, GunsRotation);
    startSequence(ActivateCurrentGun(true));
}

void DummyGunParent::everyFrame() {
    if (GameManager::instance == nullptr || !GameManager::instance->started || !canShoot) return;
    shootCounter -= world().deltaTime();
    // Time past zero is not carried over: a counter at -0.02 restarts at the full interval.
    if (shootCounter >= 0.0f) return;
    Shoot();
    // Beside the rig's finish run the companions fire twice as often, not three times.
    shootCounter = rigOnFinish() ? currentShootInterval * 0.5f : currentShootInterval;
}

void DummyGunParent::Shoot() {
    ObjectPooler* pooler = ObjectPooler::instance;
    if (pooler == nullptr || currentShootPoint == nullptr) {
        log::once(noPoolerLogged_, "DummyGunParent on \"" + object().path() +
                                       "\": no object pooler or no muzzle point, so it fires nothing");
        return;
    }
    Shot shot = shotOf(*this);
    // Finish-run bullets are fattened so the companions' shots reach the final crowd.
    if (rigOnFinish()) shot.bulletRadius = 1.0f;
    fireShot(*pooler, shot);
}

Sequence DummyGunParent::ActivateCurrentGun(bool ChangedLevel) {
    // The rig is read one frame after the call, so a currentGun set later in the calling frame is
    // still picked up.
    co_await nextFrame();
    log::line("CurrentGunActivated");
    const GunParentScript* rig = GunParentScript::instance;
    if (rig == nullptr) {
        log::once(noRigLogged_, "DummyGunParent on \"" + object().path() +
                                    "\": no rig in this scene to copy the gun model from");
        co_return;
    }
    currentGun = rig->currentGun;
    co_await nextFrame();

    TweenEngine& tweens = world().tweens();
    // Both lists are indexed together, so the shorter one sets the limit: four models with three
    // scales leave model 3 out.
    const int count = static_cast<int>(std::min(GunsInside.size(), GunsScale.size()));
    if (currentGun < 0 || currentGun >= count) {
        log::once(fewModelsLogged_, "DummyGunParent on \"" + object().path() + "\": it has " +
                                        std::to_string(count) + " gun models, fewer than the rig's; model " +
                                        std::to_string(currentGun) + " is not shown");
        co_return;
    }

    // Without a level change the shown model only swells; the weapon data, canShoot and the
    // counter stay as they are.
    if (!ChangedLevel) {
        co_await swellShownModel(&tweens, &GunsInside, &GunsScale, &currentGun);
        co_return;
    }

    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        SceneObject& model = *GunsInside[index];
        if (i != currentGun) {
            // A growth still running from an earlier switch would work against the shrinking, so
            // it is stopped first.
            tweens.kill(&model.transform());
            tweens.scale(model.transform(), Vec3(0.0f), 0.2f);
            continue;
        }

        model.transform().setLocalScale(Vec3(0.0f));
        tweens.kill(&model.transform());
        const SingleGun* gun = model.getComponent<SingleGun>();
        const bool firearm = gun != nullptr && gun->canShoot;
        const bool onFinish = rigOnFinish();
        if (firearm) {
            currentBullet = gun->specialBullet;
            currentSpark = gun->specialSpark;
            // On the finish run the interval and the counter are kept and the wait below is
            // skipped, so a switch does not upset the firing rhythm.
            if (!onFinish) currentShootInterval = gun->shootInterval;
            currentShootPoint = gun->shootPoint;
            if (gun->shootPoint != nullptr) currentEuler = gun->shootPoint->eulerAngles();
        }
        // A companion that keeps firing through the switch resumes 0.3 s after the new model
        // starts to grow, in step with the rig rather than a full interval later.
        if (!onFinish) shootCounter = 0.3f;

        SceneObject* grown = &model;
        // The box is fitted when the growth ends, because the model starts this tween at zero
        // scale.
        tweens.scale(model.transform(), GunsScale[index], 0.3f).onComplete([this, grown] {
            if (auto* box = object().getComponent<BoxCollider>()) fitBoxToModel(*box, *grown);
        });
        model.setActive(true);
        rotate = true;
        // The wait sits inside the loop: models with a lower index are already shrinking, those
        // with a higher one start after it.
        if (!onFinish) co_await seconds(0.3);

        rotate = false;
        if (index < GunsRotation.size())
            tweens.localRotate(model.transform(), quatFromEuler(GunsRotation[index]), 0.1f);
        // Until here canShoot keeps its earlier value; a model without a SingleGun, or one that
        // cannot shoot, now ends the firing.
        canShoot = firearm;
    }
}

}  // namespace ys
