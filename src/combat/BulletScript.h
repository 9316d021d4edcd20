#pragma once

#include <string_view>

#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"
#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// A pooled bullet: when it touches an enemy close enough to the rig it strikes it down or cuts
/// it (a coin toss), and after the finish line throws it as a ragdoll.
class BulletScript : public Behaviour {
  public:
    LayerMask enemyLayer;
    /// Farthest distance from the rig to the bullet at which a hit counts; half of it after the
    /// finish line.
    float killDistance = 0.0f;
    bool arrow = false;
    bool cantkill = false;
    /// A hit that counts also shows a laser hit effect.
    bool explodableBullet = false;
    /// 0 the blue laser hit, anything else the pink one.
    int laserHitColor = 0;
    /// The outcome drawn for the current touch: 1 struck down, 0 cut.
    int randomInt = 0;

    static void describe(Fields<BulletScript>& f) {
        f.field("enemyLayer", &BulletScript::enemyLayer, "Kept for scene files; nothing reads it")
            .field("killDistance", &BulletScript::killDistance,
                   "Farthest distance from the rig, in world units, at which a hit counts; half of it after "
                   "the finish line")
            .field("arrow", &BulletScript::arrow, "Kept for scene files; nothing reads it")
            .field("cantkill", &BulletScript::cantkill, "Kept for scene files; nothing reads it")
            .field("explodableBullet", &BulletScript::explodableBullet,
                   "A hit that counts also shows a laser hit effect")
            .field("laserHitColor", &BulletScript::laserHitColor,
                   "Colour of that effect: 0 blue, anything else pink")
            .field("randomInt", &BulletScript::randomInt);
    }

    void triggerEnter(Collider& other) override;

  private:
    /// The next object of a pool at `at`, unturned; null (logged once) without a pooler.
    SceneObject* spawn(std::string_view pool, const Vec3& at);
    static void play(SceneObject* effect);
    void playEffect(std::string_view pool, const Vec3& at);
    /// The blue or pink flash of an explodable bullet.
    void laserHit(const Vec3& at);
    void logNoEnemyScript(const SceneObject& hit);

    struct {
        bool rig = false;
        bool level = false;
        bool pooler = false;
        bool enemy = false;
    } missingLogged_;
};

}  // namespace ys
