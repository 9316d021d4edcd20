/*
 * Drives the player's gun rig: steering, firing, and the switch of gun model when power changes.
 * everyFrame() moves the rig and then either fires or looks ahead for melee, depending on
 * canShoot. A power change is written to currentPower first; then LevelUp or LevelDown picks
 * currentGun from it and starts ActivateCurrentGun, which swaps the models, and ChangePowerText,
 * which counts the label. These sequences overlap and share currentGun, currentPower and
 * powerWritten, so they read them again after their waits. onFinish changes the movement, the rate
 * of fire and what a switch does.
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

GunParentScript* GunParentScript::instance = nullptr;

namespace {

// LevelUp flashes the power label green and LevelDown red; both flashes fade back to white.
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
/// The year bar is full at this power.
constexpr float kFullYears = 1500.0f;

float clampSymmetric(float value, float bound) {
    return std::max(-bound, std::min(bound, value));
}

/// Normalised linear interpolation of rotations, the shorter way round.
Quat nlerp(const Quat& from, Quat to, float t) {
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would otherwise go the long way round.
    if (glm::dot(from, to) < 0.0f) to = -to;
    return glm::normalize(from * (1.0f - t) + to * t);
}

/// The rotation that faces `direction` (kept level, world up), as a yaw about y.
Quat lookRotation(const Vec3& direction) {
    // A zero direction has no heading, so it gives the identity. Otherwise equal x and z, for
    // example, give a yaw of 45 degrees.
    if (direction.x == 0.0f && direction.z == 0.0f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(std::atan2(direction.x, direction.z), Vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace

// ---- Set-up ---------------------------------------------------------------------------------

void GunParentScript::created() {
    if (instance == nullptr) {
        instance = this;
    } else {
        // A second rig in one scene would fight the first over the screens; it stays inert.
        log::line("GunParentScript on \"" + object().path() +
                  "\": the scene already has a rig; this one is disabled");
        setEnabled(false);
    }

    canShoot = false;
    xAmount = 1.0f;
    yearFillAmount = 0.0f;
    if (yearFillImage != nullptr) yearFillImage->fillAmount = 0.0f;

    // This hides the gun models, so the sequence started below has to pass true: a plain swell
    // would not set up the muzzle, the bullet or the firing.
    collectGunModels(object(), GunsInside, GunsScale, GunsRotation);

    Store& store = world().store();
    // A stored zero counts as no start power yet and is replaced by 5, so a new player begins with
    // a usable value.
    if (store.getInt("StartPower") == 0) store.setInt("StartPower", 5);
    // Both start equal, so the label shows the start power at once and the first count begins from
    // there.
    powerWritten = currentPower = store.getInt("StartPower");

    canMove = true;
    InputSystem::of(world()).setMultiTouch(false);

    startSequence(ActivateCurrentGun(true));
    finishCounter = finishDownGradeInterval;

    // The companions wait hidden for a weapon door.
    for (DummyGunParent* companion : object().getComponentsInChildren<DummyGunParent>())
        otherGuns.push_back(companion);
    // Scale and active state are both cleared, so whatever brings a companion out has to restore
    // both. otherGuns keeps the pointers for that.
    for (DummyGunParent* companion : otherGuns) {
        companion->transform().setLocalScale(Vec3(0.0f));
        companion->object().setActive(false);
    }
    bender = world().findComponent<WorldBend>();
    forwardSpeed = remoteSettings(world()).getFloat("ForwardSpeed", 8.0f);
    currentInterval = gunChangeInterval;
}

void GunParentScript::beforeFirstFrame() {
    // Fetched here because the level controller may not have set its instance yet when created()
    // runs.
    if (GameManager::instance != nullptr) powerText = GameManager::instance->powerText;
    if (powerText != nullptr) powerText->text = powerLabel(currentPower);
}

void GunParentScript::destroyed() {
    if (instance == this) instance = nullptr;
}

// ---- Every frame ----------------------------------------------------------------------------

void GunParentScript::everyFrame() {
    // Comes before the started check, so the keys also work while the level is waiting to begin.
    developmentKeys();
    if (GameManager::instance == nullptr || !GameManager::instance->started) return;

    // After the finish line the finish run takes over from steering.
    if (onFinish) {
        finishRunStep();
    } else {
        HorizontalMovement();
        ForwardMovement();
    }
    if (rotate) {
        // A fixed step per frame: the roll lasts as many frames as the switch's wait.
        transform().setLocalRotation(transform().localRotation() *
                                     glm::angleAxis(glm::radians(30.0f), Vec3(0.0f, 0.0f, 1.0f)));
    }
    if (canShoot) {
        firingStep();
    } else {
        meleeLookAhead();
    }
}

void GunParentScript::developmentKeys() {
    const InputSystem& input = InputSystem::of(world());
    if (input.keyWentDown(Key::L)) {
        // The long long literal widens the sum, so a power near INT_MAX does not overflow before
        // saturatedPower gets it.
        currentPower = saturatedPower(currentPower + 10LL);
        startSequence(LevelUp(1));
    }
    if (input.keyWentDown(Key::K)) {
        currentPower = saturatedPower(currentPower - 10LL);
        startSequence(LevelDown(1));
    }
    if (input.keyWentDown(Key::D)) DoubleGun(1);
}

void GunParentScript::ForwardMovement() {
    transform().setPosition(transform().position() + Vec3(0.0f, 0.0f, forwardSpeed * world().deltaTime()));
}

void GunParentScript::HorizontalMovement() {
    const InputSystem& input = InputSystem::of(world());
    const Camera* camera = Camera::main(world());
    if (camera == nullptr) return;
    const Vec2 pointer = input.pointerPosition();
    // Viewport coordinates make a drag a share of the screen width, so steering feels the same at
    // any resolution.
    const Vec3 p = camera->screenToViewport(Vec3(pointer.x, pointer.y, 0.0f));

    // A drag counts only if its press began while canMove was set; pressed carries that to the
    // later frames.
    if (input.pointerWentDown() && canMove) {
        pressed = true;
        firstPos = p;
    } else if (input.pointerHeld() && pressed) {
        secondPos = p;
        const float d = secondPos.x - firstPos.x;
        // The sideways position builds up in transformX and is then written to the rig, so an x
        // set elsewhere is lost on the next drag frame. With xClamp 3, sensitivity 10 and
        // transformX 2.5, a drag of 0.1 gives 3.5, held at 3.
        transformX = clampSymmetric(transformX + d * sensitivity, xClamp);
        const Vec3 position = transform().position();
        transform().setPosition(Vec3(transformX, position.y, position.z));

        const float dt = world().deltaTime();
        // The rig faces along this frame's motion, sideways against forward. A finger held still
        // gives d of zero, so the rig turns back to straight ahead.
        const Quat facing = lookRotation(Vec3(d * sensitivity * turnAmount, 0.0f, forwardSpeed * dt));
        transform().setRotation(
            nlerp(transform().rotation(), facing, std::clamp(dt * turnSpeed, 0.0f, 1.0f)));
        // Makes d the movement since the last frame; measured from the first touch, the same drag
        // would be added again on each frame.
        firstPos = secondPos;
    } else if (input.pointerWentUp()) {
        pressed = false;
        world().tweens().rotate(transform(), Quat(1.0f, 0.0f, 0.0f, 0.0f), 0.2f);
    }
}

// ---- Firing ---------------------------------------------------------------------------------

void GunParentScript::firingStep() {
    const float dt = world().deltaTime();
    // Both counters run down every firing frame, but the haptic one is reset only after a pulse,
    // so a fast gun buzzes at most about once in 0.3 s.
    shootCounter -= dt;
    tapticCounter -= dt;
    if (shootCounter >= 0.0f) return;

    Shoot();
    if (tapticCounter < 0.0f) {
        haptic(world(), currentGun < 10 ? HapticKind::Light : HapticKind::Medium);
        tapticCounter = 0.3f;
    }
    // From the full interval, not from the overshoot: a long frame never fires twice.
    shootCounter = onFinish ? currentShootInterval / 3.0f : currentShootInterval;
}

void GunParentScript::Shoot() {
    ObjectPooler* pooler = ObjectPooler::instance;
    if (pooler == nullptr || currentShootPoint == nullptr) {
        log::once(noPoolerLogged_,
                  "GunParentScript: no object pooler or no muzzle point in this scene, so the "
                  "gun fires nothing");
        return;
    }
    // shotOf leaves bulletRadius at zero, so the rig's bullets keep the collider radius they have
    // from the pool.
    Shot shot = shotOf(*this);
    fireShot(*pooler, shot);
}

void GunParentScript::meleeLookAhead() {
    // The distance comes from the last melee model switched to; zero or less means there is
    // nothing to look for.
    if (currentAnimDistance <= 0.0f) return;
    if (PhysicsSystem::of(world()).raycast(transform().position(), transform().forward(), currentAnimDistance,
                                           inGameEnemyLayerMask))
        log::line("Animer");
}

// ---- Power and gun models -------------------------------------------------------------------

int GunParentScript::gunAfterRise(int power, int interval, int count) {
    // Picks the highest i whose threshold i * interval lies strictly below the power. With
    // interval 10 and 5 models, 25 gives 2, 20 gives 1, and 500 reaches 5, which the clamp brings
    // down to 4.
    int chosen = 0;
    for (int i = 0; i <= count; ++i)
        if (static_cast<long long>(i) * interval < power) chosen = i;
    return std::clamp(chosen, 0, std::max(count - 1, 0));
}

int GunParentScript::gunAfterFall(int power, int interval, int count) {
    // Picks the first i whose upper threshold (i + 1) * interval lies above the power. With
    // interval 10 and 5 models, 25 gives 2 as on a rise, but 20 also gives 2, where a rise gives
    // 1: an exact multiple belongs to the higher model here.
    int chosen = -1;
    for (int i = 0; i <= count && chosen < 0; ++i)
        if (power < static_cast<long long>(i + 1) * interval) chosen = i;
    // No threshold was above the power, so it is beyond the last model; the clamp then turns count
    // into the last index, or 0 for an empty list.
    if (chosen < 0) chosen = power > interval ? count : 0;
    return std::clamp(chosen, 0, std::max(count - 1, 0));
}

int GunParentScript::countedPower(int from, int to, float progress) {
    // Returns the target itself, so the count ends on the exact power whatever the rounding did on
    // the way.
    if (progress >= 1.0f) return to;
    constexpr int kExactInFloat = 1 << 24;
    if (std::abs(static_cast<long long>(from)) <= kExactInFloat &&
        std::abs(static_cast<long long>(to)) <= kExactInFloat) {
        // Where a float holds every whole number the count keeps the float steps it has always
        // had, rounding included, so the frames of a familiar count stay as players know them.
        const auto start = static_cast<float>(from);
        return static_cast<int>(std::round(start + progress * (static_cast<float>(to) - start)));
    }
    // Beyond, a float would land on a neighbour of the power (or past INT_MAX) and the count would
    // never end. In doubles the way so far is off by far less than a year, and with progress
    // below 1 it never passes `to`.
    const long long way = static_cast<long long>(to) - from;
    return static_cast<int>(from + std::llround(static_cast<double>(progress) * static_cast<double>(way)));
}

std::string GunParentScript::powerLabel(int power) {
    // Shows the size without its sign, so -5 reads "5". Widening first keeps INT_MIN valid, as its
    // absolute value does not fit in an int.
    return std::to_string(std::llabs(static_cast<long long>(power)));
}

// The caller has already changed currentPower; amount goes only to the log and to ChangeUIYear,
// which ignores it. The wait of one frame lets further changes made in the same frame count
// towards the choice of gun.
Sequence GunParentScript::LevelUp(int amount) {
    co_await nextFrame();
    if (currentPower <= 0) currentPower = 1;
    log::line(std::to_string(amount) + "Coroutine");

    // Kept so that the switches below know whether the model really changes or only swells.
    const int previous = currentGun;
    currentGun = gunAfterRise(currentPower, gunChangeInterval, static_cast<int>(GunsInside.size()));
    ChangeUIYear(amount);

    Notification* notice = Notification::instance;
    if (notice != nullptr && notice->transform().localScale().x == 1.0f)
        notice_ = restartSequence(notice_, notice->openNot());

    startSequence(ActivateCurrentGun(currentGun != previous));
    startCompanionSwitches(currentGun != previous);
    startSequence(ChangePowerText(kGreen));
}

Sequence GunParentScript::LevelDown(int amount) {
    co_await nextFrame();
    if (currentPower <= 0) currentPower = 1;

    const int previous = currentGun;
    // Uses the falling rule, which differs from LevelUp's at exact multiples of the interval.
    currentGun = gunAfterFall(currentPower, gunChangeInterval, static_cast<int>(GunsInside.size()));
    ChangeUIYear(amount);

    startSequence(ActivateCurrentGun(currentGun != previous));
    startCompanionSwitches(currentGun != previous);
    startSequence(ChangePowerText(kRed));
    co_await nextFrame();
}

void GunParentScript::ChangeUIYear(int /*amount*/) {
    // Power 750 fills half the bar.
    yearFillAmount = static_cast<float>(currentPower) / kFullYears;
    if (yearFillImage != nullptr) tweenFill(world().tweens(), *yearFillImage, yearFillAmount, 0.2f);
    if (yearBar != nullptr) startSequence(shakeMainBar(yearBar));
}

Sequence GunParentScript::shakeMainBar(SceneObject* mainBar) {
    co_await nextFrame();
    TweenEngine& tweens = world().tweens();
    Transform& bar = mainBar->transform();
    // Reduced motion keeps the swell, which tells of the change, and leaves the wobble out.
    const bool wobble = !reducedMotion(world());

    // Each stage kills the bar's tweens before starting its own. This also cuts the 0.1 s swell
    // short at about half way, and the last stage then settles the bar at scale 1.5 with no tilt.
    tweens.kill(&bar);
    tweens.scale(bar, Vec3(1.6f), 0.1f);
    if (wobble) tweens.localRotateEuler(bar, Vec3(0.0f, 0.0f, 5.0f), 0.05f);
    co_await seconds(0.05);

    tweens.kill(&bar);
    if (wobble) tweens.localRotateEuler(bar, Vec3(0.0f, 0.0f, -5.0f), 0.05f);
    co_await seconds(0.05);

    tweens.kill(&bar);
    tweens.localRotateEuler(bar, Vec3(0.0f), 0.05f);
    tweens.scale(bar, Vec3(1.5f), 0.1f);
}

Sequence GunParentScript::PowerUpgradeFeedback() {
    co_await nextFrame();
    ObjectPooler* pooler = ObjectPooler::instance;
    SceneObject* effect = pooler != nullptr ? pooler->SpawnFromPool("UpgradeEffect", transform().position(),
                                                                    Quat(1.0f, 0.0f, 0.0f, 0.0f))
                                            : nullptr;
    if (effect == nullptr) {
        log::once(noUpgradeEffectLogged_,
                  "GunParentScript: no \"UpgradeEffect\" pool in this scene, so upgrades burst nothing");
    } else if (auto* particles = effect->getComponentInChildren<ParticleSystem>()) {
        particles->play();
    }
    // Passes the address of currentGun, so a switch during the swell is seen when the model
    // shrinks back.
    co_await swellShownModel(&world().tweens(), &GunsInside, &GunsScale, &currentGun);
}

Sequence GunParentScript::ChangePowerText(Color changeColor) {
    TweenEngine& tweens = world().tweens();
    // The tween runs the count's progress and countedPower turns it into whole years, which the
    // engine's integer tween, counting in floats, cannot do past 16 777 216.
    int* written = &powerWritten;
    // Starts from the number reached so far, so a change in the middle of a count goes on from
    // there instead of jumping.
    const int from = powerWritten;
    const int to = currentPower;
    tweens
        .floatValue(&powerWritten, &object(), 0.0f, 1.0f, yearIncreaseSpeed,
                    [written, from, to](float progress) { *written = countedPower(from, to, progress); })
        .ease(Ease::Linear);
    // The tween is already running, so powerWritten catches up with the power even without a
    // label.
    if (powerText == nullptr) co_return;

    Text* label = powerText;
    Transform* box = &label->transform();
    tweens.kill(label);
    // As the year bar's: with reduced motion the label swells and flashes without the wobble.
    if (!reducedMotion(world())) {
        tweens.rotateEuler(*box, Vec3(0.0f, 0.0f, 5.0f), 0.1f).onComplete([box] {
            TweenEngine& t = box->object().world().tweens();
            t.rotateEuler(*box, Vec3(0.0f, 0.0f, -5.0f), 0.1f).onComplete([box] {
                box->object().world().tweens().rotateEuler(*box, Vec3(0.0f), 0.1f);
            });
        });
    }
    tweens.scale(*box, Vec3(1.1f), 0.2f).onComplete([box] {
        box->object().world().tweens().scale(*box, Vec3(1.0f), 0.1f);
    });
    tweenColor(tweens, *label, changeColor, 0.2f).onComplete([label] {
        tweenColor(label->world().tweens(), *label, kWhite, 0.1f);
    });

    for (;;) {
        // The value is written to the label before it is compared, so the loop ends only once the
        // final number is on screen. If the power changes again meanwhile, it goes on until the
        // newest power is shown.
        const int shown = powerWritten;
        label->text = powerLabel(shown);
        co_await nextFrame();
        if (shown == currentPower) co_return;
    }
}

Sequence GunParentScript::ActivateCurrentGun(bool ChangedLevel) {
    co_await nextFrame();
    haptic(world(), HapticKind::Medium);
    // Holds fire during the switch; line by line below, the muzzle, bullet and interval are
    // replaced, and firing resumes once they belong together.
    if (ChangedLevel) canShoot = false;
    co_await nextFrame();

    TweenEngine& tweens = world().tweens();
    const int count = static_cast<int>(GunsInside.size());
    // Also covers a rig without gun models, where index 0 is already out of range.
    if (currentGun < 0 || currentGun >= count) co_return;

    if (!ChangedLevel) {
        co_await swellShownModel(&tweens, &GunsInside, &GunsScale, &currentGun);
        co_return;
    }

    for (int i = 0; i < count; ++i) {
        SceneObject& model = *GunsInside[static_cast<std::size_t>(i)];
        if (i != currentGun) {
            tweens.kill(&model.transform());
            tweens.scale(model.transform(), Vec3(0.0f), 0.2f);
            continue;
        }

        model.transform().setLocalScale(Vec3(0.0f));
        // Stops a shrink left from an earlier switch, which would fight the growth started below.
        tweens.kill(&model.transform());
        const SingleGun* gun = model.getComponent<SingleGun>();
        // A model without a SingleGun counts as no firearm, so the rig does not shoot with it.
        const bool firearm = gun != nullptr && gun->canShoot;
        if (firearm) {
            currentBullet = gun->specialBullet;
            currentSpark = gun->specialSpark;
            // During the finish run the interval from before the line is kept, whichever model
            // comes up.
            if (!onFinish) currentShootInterval = gun->shootInterval;
            currentShootPoint = gun->shootPoint;
            if (gun->shootPoint != nullptr) currentEuler = gun->shootPoint->eulerAngles();
        } else if (gun != nullptr) {
            currentAnimDistance = gun->meeleeAnimationDistance;
        }
        if (!onFinish) {
            // The roll is a flourish; with reduced motion the new model only grows in.
            rotate = !reducedMotion(world());
            // The first shot of the new gun waits a full interval.
            shootCounter = currentShootInterval;
        }

        // The box is fitted when the growth ends, since the renderer bounds are still too small
        // before that.
        SceneObject* grown = &model;
        tweens.scale(model.transform(), GunsScale[static_cast<std::size_t>(i)], 0.5f)
            .onComplete([this, grown] { fitColliderTo(*grown); });
        model.setActive(true);
        // The roll runs during this wait: at 60 frames per second about 18 steps of 30 degrees, or
        // one and a half turns. The finish run has no roll and so no wait.
        if (!onFinish) co_await seconds(0.3);

        rotate = false;
        // Takes out the tilt the roll left while keeping the yaw, so steering is not undone.
        tweens.rotateEuler(transform(), Vec3(0.0f, transform().eulerAngles().y, 0.0f), 0.3f);

        // A melee model leaves this false, which sends everyFrame() to meleeLookAhead instead of
        // firing.
        canShoot = firearm;
        GameManager* level = GameManager::instance;
        // Changing to a model that cannot fire during the finish run ends the level as won.
        if (!canShoot && onFinish && level != nullptr && level->started) level->winGame();
    }
}

void GunParentScript::fitColliderTo(SceneObject& model) {
    if (auto* box = object().getComponent<BoxCollider>()) fitBoxToModel(*box, model);
}

}  // namespace ys
