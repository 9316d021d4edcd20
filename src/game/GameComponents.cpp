#include "game/GameComponents.h"

#include "level/GameManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "rig/CameraScript.h"
#include "rig/GunParentScript.h"
#include "rig/SingleGun.h"
#include "services/Notification.h"

void registerGameComponents(ys::ComponentRegistry& registry) {
    registry.add<ys::GameManager>("GameManager")
        .add<ys::GunParentScript>("GunParentScript")
        .add<ys::SingleGun>("SingleGun")
        .add<ys::CameraScript>("CameraScript")
        .add<ys::Notification>("Notification");
}
