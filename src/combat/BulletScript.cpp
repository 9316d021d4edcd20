/*
 * Decides what happens when a bullet touches an object tagged Enemy. triggerEnter measures how far
 * the bullet is from the rig and takes one of three ways: a ragdoll death after the finish line, a
 * struck-down fall, or a cut. Effects are borrowed from the ObjectPooler by spawn and started by
 * play. A touch out of range leaves the bullet active, while one that counts deactivates it
 * instead of destroying it, because the pool lends the same object again.
 */
#include "combat/BulletScript.h"

#include <string>

#include "combat/EnemyScript.h"
#include "combat/ObjectPooler.h"
#include "level/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"

namespace ys {

namespace {

/// Enemies struck down by a bullet lie on this layer.
constexpr int kStruckDownLayer = 12;
constexpr int kStruckDown = 1;
/// The death animations "Die0" to "Die2".
constexpr int kDeathStates = 3;
/// A bullet's cut throws the halves harder than the rig's own touch.
constexpr float kBulletCutFactor = 10.0f;

}  // namespace

void BulletScript::triggerEnter(Collider& other) {
    SceneObject& hit = other.object();
    if (!hit.compareTag("Enemy")) return;

    Random& random = world().random();
    // The upper bound is excluded, so this gives 0 or 1. It is drawn before the distance tests, so
    // a touch that does not count overwrites randomInt too.
    randomInt = random.range(0, 2);

    GunParentScript* rig = GunParentScript::instance;
    if (rig == nullptr) {
        log::once(missingLogged_.rig,
                  "BulletScript: no GunParentScript in this scene, so bullets hit nothing");
        return;
    }
    const float distance = glm::length(rig->transform().position() - transform().position());
    EnemyScript* enemy = hit.getComponent<EnemyScript>();
    const Vec3 here = transform().position();

    if (rig->onFinish) {
        // With a killDistance of 20, a bullet 12 away from the rig counts before the finish line
        // but not after it, where the limit is 10.
        if (distance >= killDistance * 0.5f) return;
        if (enemy != nullptr) {
            const Body* body = object().getComponent<Body>();
            // The bullet's velocity becomes the throw direction; zero, for a bullet without a
            // Body, leaves Die only its upward part.
            enemy->Die(body != nullptr ? body->velocity() : Vec3(0.0f));
        } else {
            logNoEnemyScript(hit);
        }
        playEffect("CoinEffect", here);
        laserHit(here);
        object().setActive(false);
        return;
    }

    if (distance >= killDistance) return;

    if (randomInt == kStruckDown) {
        SceneObject* coins = spawn("CoinEffect", here);
        if (auto* animator = hit.getComponentInChildren<Animator>())
            animator->play("Die" + std::to_string(random.range(0, kDeathStates)));
        // Without the Enemy tag the next bullet fails the first test in triggerEnter, so a falling
        // enemy is not struck again.
        hit.setTag("Untagged");
        other.setTrigger(false);
        hit.setLayer(kStruckDownLayer);
        play(coins);
        laserHit(here);
        object().setActive(false);
        if (auto* body = hit.getComponent<Body>()) {
            // An animHitForce of 100 pushes 100 up and 200 along z. Without a GameManager the push
            // is zero, but the body is still released to gravity.
            const float h = GameManager::instance != nullptr ? GameManager::instance->animHitForce : 0.0f;
            if (GameManager::instance == nullptr)
                log::once(missingLogged_.level,
                          "BulletScript: no GameManager in this scene, so struck-down enemies get no push");
            body->setKinematic(false);
            body->setUseGravity(true);
            body->addForce(Vec3(0.0f, h, 2.0f * h), ForceMode::Force);
        }
        return;
    }

    if (enemy == nullptr) {
        logNoEnemyScript(hit);
    } else if (enemy->canCut) {
        // A CutForceUp of 30 arrives as 300, which CutEnemy applies whole to the upper half and as
        // 60 to the lower.
        enemy->CutEnemy(rig->CutForceUp * kBulletCutFactor);
        playEffect("CoinEffect", here);
        laserHit(here);
    }
    // Spent either way: a cut drawn against an enemy that can't be cut is a wasted shot.
    object().setActive(false);
}

SceneObject* BulletScript::spawn(std::string_view pool, const Vec3& at) {
    if (ObjectPooler::instance == nullptr) {
        log::once(missingLogged_.pooler,
                  "BulletScript: no ObjectPooler in this scene, so hits show no effects");
        return nullptr;
    }
    return ObjectPooler::instance->SpawnFromPool(pool, at, Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Accepts null, so callers can pass on what spawn returned without a test of their own.
void BulletScript::play(SceneObject* effect) {
    if (effect == nullptr) return;
    if (auto* particles = effect->getComponentInChildren<ParticleSystem>()) particles->play();
}

void BulletScript::playEffect(std::string_view pool, const Vec3& at) {
    play(spawn(pool, at));
}

void BulletScript::laserHit(const Vec3& at) {
    if (!explodableBullet) return;
    playEffect(laserHitColor != 0 ? "LaserHitPink" : "LaserHitBlue", at);
}

void BulletScript::logNoEnemyScript(const SceneObject& hit) {
    log::once(missingLogged_.enemy, "BulletScript: \"" + hit.path() +
                                        "\" is tagged Enemy but has no EnemyScript; it is not killed");
}

}  // namespace ys
