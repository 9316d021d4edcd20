/*
 * Ties each component class to the text name under which a scene file refers to it. The whole
 * table is one chain of add calls on the registry passed in, and nothing is kept here between
 * calls. In each entry the text equals the class name without its namespace.
 */
#include "game/GameComponents.h"

#include "boot/Giris.h"
#include "boot/GunLoadingSprites.h"
#include "boot/LoadManager.h"
#include "boot/LoadingCanvas.h"
#include "combat/AnimationCheck.h"
#include "combat/BulletScript.h"
#include "combat/EnemyScript.h"
#include "combat/ObjectPooler.h"
#include "companions/DummyGunParent.h"
#include "level/GameManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "rewards/CoinExplotion.h"
#include "rewards/ParticleMove.h"
#include "rig/CameraScript.h"
#include "rig/GunParentScript.h"
#include "rig/PowerLabelFade.h"
#include "rig/SingleGun.h"
#include "services/AdManager.h"
#include "services/AdjustSdkStart.h"
#include "services/BannerUI.h"
#include "services/ControllerFirebase.h"
#include "services/Notification.h"
#include "shop/UpgradeManager.h"
#include "track/BonusXs.h"
#include "track/FinalScript.h"
#include "track/SingleDoor.h"
#include "track/StartPlatform.h"
#include "track/XCanvas.h"

// A new component needs two edits in this file: the include that declares its class and an add
// entry here. The function sits outside the ys namespace, so callers name it without a prefix.
void registerGameComponents(ys::ComponentRegistry& registry) {
    // The quoted name is what scene files hold. If a class is renamed in C++, keeping its old text
    // here lets existing scenes still find it, while changing the text means changing those scenes
    // too.
    registry.add<ys::GameManager>("GameManager")
        .add<ys::GunParentScript>("GunParentScript")
        .add<ys::SingleGun>("SingleGun")
        .add<ys::CameraScript>("CameraScript")
        .add<ys::PowerLabelFade>("PowerLabelFade")
        .add<ys::Notification>("Notification")
        .add<ys::ObjectPooler>("ObjectPooler")
        .add<ys::SingleDoor>("SingleDoor")
        .add<ys::DoorParentScript>("DoorParentScript")
        .add<ys::DoorScript>("DoorScript")
        .add<ys::EnemyScript>("EnemyScript")
        .add<ys::BulletScript>("BulletScript")
        .add<ys::AnimationCheck>("AnimationCheck")
        .add<ys::FinalScript>("FinalScript")
        .add<ys::BonusXs>("BonusXs")
        .add<ys::XCanvas>("XCanvas")
        .add<ys::DummyGunParent>("DummyGunParent")
        .add<ys::CoinExplotion>("CoinExplotion")
        .add<ys::ParticleMove>("ParticleMove")
        .add<ys::StartPlatform>("StartPlatform")
        .add<ys::GravityController>("GravityController")
        .add<ys::Giris>("Giris")
        .add<ys::LoadManager>("LoadManager")
        .add<ys::LoadingCanvas>("LoadingCanvas")
        .add<ys::GunLoadingSprites>("GunLoadingSprites")
        .add<ys::AdManager>("AdManager")
        .add<ys::BannerUI>("BannerUI")
        .add<ys::ControllerFirebase>("ControllerFirebase")
        .add<ys::AdjustSdkStart>("AdjustSdkStart")
        .add<ys::UpgradeManager>("UpgradeManager");
}
