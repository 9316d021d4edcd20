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
        f.field("shootInterval", &SingleGun::shootInterval, "Seconds between shots")
            .field("shootPoint", &SingleGun::shootPoint, "The muzzle: bullets and sparks leave from here")
            .field("canShoot", &SingleGun::canShoot,
                   "Fires bullets; off for close-range weapons, which strike instead")
            .field("specialBullet", &SingleGun::specialBullet, "Pool name of this model's bullet")
            .field("specialSpark", &SingleGun::specialSpark, "Pool name of this model's muzzle spark")
            .field("meeleeAnimationDistance", &SingleGun::meeleeAnimationDistance,
                   "Reach of a close-range weapon along the look-ahead ray, in world units")
            .method("animatonPlayingBool", &SingleGun::animatonPlayingBool);
    }

    /// Called by the strike animation's event: the strike is over.
    void animatonPlayingBool();

    /// A firearm needs a pool for its bullet and its spark.
    void checkScene(const SceneCheck& check) const override;
};

}  // namespace ys
