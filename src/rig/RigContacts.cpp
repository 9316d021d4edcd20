/*
 * Turns what the rig runs into on the track into changes of power, guns and the level's result.
 * triggerEnter sorts contacts by tag; a door changes currentPower or the guns, and the finish line
 * stores the run's totals, sets onFinish and fills finalEnemies. That list links the rest:
 * touchEnemy fights its members, finishRunStep hands over enemies left behind, and
 * FinalEnemyRemove asks for the win once it is empty. Each win or fail is asked for only while the
 * level controller's started is true.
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
#include "platform/services/PlayerSettings.h"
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

// What the track does to the rig: doors, the finish line, enemies and the end of the bonus
// track, and the finish run they lead into.

namespace {

/// The finish run's wider view of the final enemies.
constexpr float kFinishFieldOfView = 80.0f;

}  // namespace

// ---- Track contacts -------------------------------------------------------------------------

void GunParentScript::triggerEnter(Collider& other) {
    const SceneObject& touched = other.object();
    if (touched.compareTag("Door")) {
        touchDoor(other);
    } else if (touched.compareTag("Finish")) {
        touchFinishLine(other);
    } else if (touched.compareTag("Enemy")) {
        touchEnemy(other);
    } else if (touched.compareTag("HardFinish")) {
        touchHardFinish();
    }
}

// Null means a scene without a level; callers test for it and go on with the parts that need no
// level.
GameManager* GunParentScript::levelController() {
    if (GameManager::instance == nullptr)
        log::once(noLevelLogged_,
                  "GunParentScript: no level controller in this scene, so the finish decides nothing");
    return GameManager::instance;
}

void GunParentScript::touchFinishLine(Collider& finishCollider) {
    TweenEngine& tweens = world().tweens();
    tweens.moveX(transform(), 0.0f, 0.2f);

    // The reward is worked out from the run up to here; only the multiplier keeps counting.
    stopBend = true;
    // Copies, since touchEnemy goes on taking 4 off manKilled for each kill during the finish run.
    finalManKilled = manKilled;
    finalGunNumber = currentPower;
    if (bender != nullptr) bender->horizontalBendSize = 0.0f;
    // The line must count once. A second touch would double forwardSpeed again, from 5 to 10 and
    // then 20, store later totals over the first and add the final enemies twice.
    finishCollider.setEnabled(false);

    if (Camera* camera = Camera::main(world())) {
        // The widening is the run's one zoom; with reduced motion the finish run keeps the view.
        if (!reducedMotion(world()))
            tweens.floatValue(&camera->fieldOfView, &camera->object(), camera->fieldOfView,
                              kFinishFieldOfView, 0.3f, [camera](float fov) { camera->fieldOfView = fov; });
    } else {
        log::once(noCameraLogged_, "GunParentScript: no main camera, so the finish run keeps its view");
    }

    onFinish = true;
    forwardSpeed *= 2.0f;

    SceneObject& line = finishCollider.object();
    if (const FinalScript* zone = line.getComponent<FinalScript>()) {
        finalEnemies.insert(finalEnemies.end(), zone->finalEnemies.begin(), zone->finalEnemies.end());
    } else {
        log::once(noFinalScriptLogged_, "GunParentScript: the finish line \"" + line.path() +
                                            "\" has no FinalScript, so it brings no final enemies");
    }
    tweens.rotateEuler(transform(), Vec3(0.0f), 0.2f);

    // Holds a depth, despite its name: the greatest world z among the final enemies, so 120, 135
    // and 128 give 135. Starting at 0 leaves out enemies at or behind z 0, and a 0 left here tells
    // FinalEnemyRemove that there is nowhere to move to.
    highestX = 0.0f;
    for (const SceneObject* enemy : finalEnemies)
        if (enemy != nullptr && enemy->transform().position().z > highestX)
            highestX = enemy->transform().position().z;
}

void GunParentScript::touchEnemy(Collider& enemyCollider) {
    SceneObject& touched = enemyCollider.object();
    EnemyScript* enemy = touched.getComponent<EnemyScript>();
    if (enemy == nullptr)
        log::once(noEnemyScriptLogged_, "GunParentScript: the enemy \"" + touched.path() +
                                            "\" has no EnemyScript; the rig can neither cut nor kill it");

    // Only a rig that strikes can cut, and only an enemy that allows it. This stands apart from
    // the finish fight below, so one touch can both cut an enemy and kill it.
    if (!canShoot && enemy != nullptr && enemy->canCut) {
        enemy->CutEnemy(CutForceUp);
        spawnCoinEffect(transform().position() + Vec3(0.0f, 0.0f, 1.0f),
                        quatFromEuler(Vec3(90.0f, 0.0f, 0.0f)));
    }

    const bool finalEnemy =
        std::find(finalEnemies.begin(), finalEnemies.end(), &touched) != finalEnemies.end();
    // The level is asked for only when a striking rig meets a final enemy on the finish run, so an
    // ordinary enemy logs no missing level.
    GameManager* level = (onFinish && !canShoot && finalEnemy) ? levelController() : nullptr;
    if (level != nullptr && level->started) {
        TweenEngine& tweens = world().tweens();
        // With EndGameFail on, the first such touch loses the level. Otherwise manKilled pays for
        // each kill: from 5 it drops to 1 and then to -3, and the third touch, finding it below
        // zero, wins.
        if (remoteSettings(world()).getBool("EndGameFail", false)) {
            level->failGame();
            tweens.scale(transform(), Vec3(0.0f), 0.2f);
        } else if (manKilled < 0) {
            level->winGame();
            tweens.scale(transform(), Vec3(0.0f), 0.2f);
        } else {
            // The enemy is given the rig's own velocity, or zero when the rig has no Body.
            const Body* body = object().getComponent<Body>();
            if (enemy != nullptr) enemy->Die(body != nullptr ? body->velocity() : Vec3(0.0f));
            spawnCoinEffect(transform().position(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
            manKilled -= 4;
        }
    }
    haptic(world(), HapticKind::Medium);
}

// Asks for the win wherever the fight stands: neither onFinish nor finalEnemies is looked at.
void GunParentScript::touchHardFinish() {
    GameManager* level = levelController();
    if (level != nullptr && level->started) level->winGame();
}

void GunParentScript::spawnCoinEffect(const Vec3& position, const Quat& rotation) {
    ObjectPooler* pooler = ObjectPooler::instance;
    // A missing pooler and a pool that gives no object end the same way: no coins, and the strike
    // goes on.
    SceneObject* coins =
        pooler != nullptr ? pooler->SpawnFromPool("CoinEffect", position, rotation) : nullptr;
    if (coins == nullptr) {
        log::once(noCoinPoolLogged_,
                  "GunParentScript: no \"CoinEffect\" pool in this scene, so strikes burst no coins");
        return;
    }
    if (auto* particles = coins->getComponentInChildren<ParticleSystem>()) particles->play();
}

// ---- Finish run -----------------------------------------------------------------------------

void GunParentScript::finishRunStep() {
    ForwardMovement();
    transform().setLocalEulerAngles(Vec3(0.0f));
    // Also sets the pace at which any bend left is eased toward 0: each frame takes off dt / 10 of
    // it, so a 0.02 s frame removes 0.2 percent.
    const float dt = world().deltaTime();
    if (stopBend && bender != nullptr)
        bender->horizontalBendSize += (0.0f - bender->horizontalBendSize) * (dt / 10.0f);

    // Whatever the rig has left behind can no longer be fought.
    // Gathered first into a list kept from frame to frame, so the walk allocates nothing and the
    // removals (which may win the level) never change the scene under it.
    const float z = transform().position().z;
    passedEnemies_.clear();
    world().forEachObject(
        [&](SceneObject& o) {
            if (o.tag() == "Enemy" && !o.isBeingDestroyed() && o.transform().position().z < z)
                passedEnemies_.push_back(&o);
        },
        Inactive::Skip);
    for (SceneObject* enemy : passedEnemies_) FinalEnemyRemove(enemy);

    // Counts down to the next LevelDown. The interval starts afresh without making up the
    // overshoot, so a long frame costs one step at most.
    finishCounter -= dt;
    if (finishCounter < 0.0f) {
        startSequence(LevelDown(1));
        log::line("LevelDowned");
        finishCounter = finishDownGradeInterval;
    }
}

void GunParentScript::touchDoor(Collider& doorCollider) {
    haptic(world(), HapticKind::Medium);
    // Shut before anything else, so this door cannot be taken twice, even when it turns out to
    // have no SingleDoor.
    doorCollider.setEnabled(false);

    SceneObject& touched = doorCollider.object();
    if (auto* pair = touched.getComponentInParent<DoorParentScript>()) {
        for (SingleDoor* door : pair->doorsInside)
            if (auto* box = door->object().getComponent<BoxCollider>()) box->setEnabled(false);
    } else {
        // Unpaired doors standing side by side close each other.
        const float z = touched.transform().position().z;
        // The depths must be exactly equal: with this door at z 40, one at 40 shuts and one at
        // 40.01 stays open.
        for (SceneObject* other : world().findAllWithTag("Door"))
            if (other->transform().position().z == z)
                if (auto* collider = other->getComponent<Collider>()) collider->setEnabled(false);
    }

    const SingleDoor* door = touched.getComponent<SingleDoor>();
    if (door == nullptr) {
        log::line("GunParentScript: the door \"" + touched.path() +
                  "\" has no SingleDoor; it changes nothing");
        return;
    }
    const GateEffect effect =
        gateEffect(door->doorType, door->yearAddInt, door->month, currentPower, currentGun);
    switch (effect.change) {
        case PowerChange::Rise:
            // The new power is stored before the sequence starts, so LevelUp, like LevelDown
            // below, runs with the gate's result already in place.
            currentPower = effect.power;
            // A multiply gate says at once how many models it is worth.
            if (door->doorType == DoorType::Multiply) log::line(std::to_string(effect.amount));
            startSequence(LevelUp(effect.amount));
            break;
        case PowerChange::Fall:
            currentPower = effect.power;
            startSequence(LevelDown(effect.amount));
            break;
        case PowerChange::None:
            // A level without companions keeps the door's old meaning: nothing happens, not
            // even the re-evaluation DoubleGun would start.
            if (otherGuns.empty()) {
                log::once(noCompanionsLogged_,
                          "GunParentScript: a weapon door, but the rig has no companion guns to bring out");
            } else {
                DoubleGun(door->multiAmountGun);
            }
            break;
    }
}

void GunParentScript::FinalEnemyRemove(SceneObject* enemy) {
    // Enemies left behind come through here whether listed or not; only a listed one is struck
    // off.
    if (const auto found = std::find(finalEnemies.begin(), finalEnemies.end(), enemy);
        found != finalEnemies.end())
        finalEnemies.erase(found);
    if (!finalEnemies.empty()) return;

    // With the list empty, a running level is won. If highestX is 135, the rig then glides to z
    // 135 in two seconds.
    GameManager* level = levelController();
    if (level != nullptr && level->started) level->winGame();
    // On to where the farthest of them stood, even when the level had already ended.
    if (highestX != 0.0f) world().tweens().moveZ(transform(), highestX, 2.0f);
}

}  // namespace ys
