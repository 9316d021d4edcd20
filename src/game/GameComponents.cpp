#include "game/GameComponents.h"

#include "combat/ObjectPooler.h"
#include "level/GameManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "rig/CameraScript.h"
#include "rig/GunParentScript.h"
#include "rig/SingleGun.h"
#include "services/Notification.h"
#include "track/SingleDoor.h"

void registerGameComponents(ys::ComponentRegistry& registry) {
    registry.add<ys::GameManager>("GameManager")
        .add<ys::GunParentScript>("GunParentScript")
        .add<ys::SingleGun>("SingleGun")
        .add<ys::CameraScript>("CameraScript")
        .add<ys::Notification>("Notification")
        .add<ys::ObjectPooler>("ObjectPooler")
        .add<ys::SingleDoor>("SingleDoor")
        .add<ys::DoorParentScript>("DoorParentScript")
        .add<ys::DoorScript>("DoorScript");
}
