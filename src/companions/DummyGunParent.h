#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"
#include "platform/scene/FieldTable.h"
#include "platform/sequence/Sequence.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// A companion gun riding beside the rig, hidden until a weapon door brings it out: it shows
/// the rig's gun model and fires that model's bullets on its own.
class DummyGunParent : public Behaviour {
  public:
    /// Its gun models, matching the rig's one for one: its direct children tagged "Gun".
    std::vector<SceneObject*> GunsInside;
    std::vector<Vec3> GunsScale;
    std::vector<Vec3> GunsRotation;
    int currentGun = 0;
    bool rotate = false;
    float currentShootInterval = 0.0f;
    Transform* currentShootPoint = nullptr;
    float shootCounter = 0.0f;
    std::string currentBullet;
    std::string currentSpark;
    Vec3 currentEuler{0.0f};
    bool canShoot = false;
    float shootForce = 0.0f;
    LayerMask enemyLayer;

    static void describe(Fields<DummyGunParent>& f) {
        f.field("GunsInside", &DummyGunParent::GunsInside)
            .field("GunsScale", &DummyGunParent::GunsScale)
            .field("GunsRotation", &DummyGunParent::GunsRotation)
            .field("currentGun", &DummyGunParent::currentGun)
            .field("rotate", &DummyGunParent::rotate)
            .field("currentShootInterval", &DummyGunParent::currentShootInterval)
            .field("currentShootPoint", &DummyGunParent::currentShootPoint)
            .field("shootCounter", &DummyGunParent::shootCounter)
            .field("currentBullet", &DummyGunParent::currentBullet)
            .field("currentSpark", &DummyGunParent::currentSpark)
            .field("currentEuler", &DummyGunParent::currentEuler)
            .field("canShoot", &DummyGunParent::canShoot)
            .field("shootForce", &DummyGunParent::shootForce,
                   "Impulse given to each bullet along the companion's forward direction")
            .field("enemyLayer", &DummyGunParent::enemyLayer, "Kept for scene files; nothing reads it");
    }

    void created() override;
    void everyFrame() override;

    /// Copies the rig's model index, then switches to that model (`ChangedLevel`) or gives it a
    /// short swell.
    Sequence ActivateCurrentGun(bool ChangedLevel);

  private:
    void Shoot();

    bool noPoolerLogged_ = false;
    bool noRigLogged_ = false;
    bool fewModelsLogged_ = false;
};

}  // namespace ys
