#pragma once

// Level1 held in continuous fire, as every benchmark of a firing frame sets it up.

#include <string>

#include "level/GameManager.h"
#include "platform/data/Store.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Haptics.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"

namespace ys::bench {

/// A phone's vibration motor: taps cost the game nothing. The app's local stand-in writes every
/// tap to the event outbox in SQLite, which is the stand-in's cost, not the game's.
class DeviceHaptics final : public Haptics {
  public:
    void lightImpact() override { ++taps; }
    void mediumImpact() override { ++taps; }
    int taps = 0;
};

/// Loads Level1 with the rig holding its top firearm and firing every 0.05 s, standing on the
/// track's first stretch so the level never ends, and runs until every pooled bullet and spark
/// has gone round once. Gives what went wrong, or "" once it fires.
inline std::string startFiring(World& world) {
    world.store().setInt("StartPower", 1450);
    if (!world.scenes().loadScene("Level1")) return "Level1 did not load";
    if (GunParentScript::instance == nullptr || GameManager::instance == nullptr)
        return "Level1 has no rig or level controller";
    GunParentScript& rig = *GunParentScript::instance;
    GameManager::instance->startGame();
    rig.currentPower = 1450;
    rig.startSequence(rig.LevelUp(1));
    rig.forwardSpeed = 0.0f;
    world.runFor(2.0);
    if (!rig.canShoot) return "the top model of Level1 does not fire";
    rig.currentShootInterval = 0.05f;
    world.runFor(5.0);
    return {};
}

}  // namespace ys::bench
