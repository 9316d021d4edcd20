#pragma once

#include <string>

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// What one gun model fires and how: set by the level designer on each model of the rig.
class SingleGun : public Behaviour {
  public:
    float shootInterval = 0.2f;
    /// The muzzle: bullets and sparks leave from here.
    Transform* shootPoint = nullptr;
    /// False for close-range weapons, which strike instead of firing.
    bool canShoot = true;
    std::string specialBullet;
    std::string specialSpark;
    /// Reach of a close-range weapon.
    float meeleeAnimationDistance = 0.0f;

    static void describe(Fields<SingleGun>& f) {
        f.field("shootInterval", &SingleGun::shootInterval)
            .field("shootPoint", &SingleGun::shootPoint)
            .field("canShoot", &SingleGun::canShoot)
            .field("specialBullet", &SingleGun::specialBullet)
            .field("specialSpark", &SingleGun::specialSpark)
            .field("meeleeAnimationDistance", &SingleGun::meeleeAnimationDistance)
            .method("animatonPlayingBool", &SingleGun::animatonPlayingBool);
    }

    /// Called by the strike animation's event: the strike is over.
    void animatonPlayingBool();

    /// A firearm needs a pool for its bullet and its spark.
    void checkScene(const SceneCheck& check) const override;
};

}  // namespace ys
