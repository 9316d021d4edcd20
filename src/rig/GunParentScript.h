#pragma once

#include <string>
#include <vector>

#include "companions/DummyGunParent.h"
#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/WorldBend.h"
#include "platform/scene/FieldTable.h"
#include "platform/sequence/Sequence.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/world/Behaviour.h"

namespace ys {

class GameManager;

/// The player's gun rig: runs forward on its own, slides sideways under the player's drag, and
/// carries the power ("years") that picks which of its gun models is shown.
class GunParentScript : public Behaviour {
  public:
    /// The rig of the loaded level.
    static GunParentScript* instance;

    /// The gun models in order of power: the rig's direct children tagged "Gun".
    std::vector<SceneObject*> GunsInside;
    std::vector<Vec3> GunsScale;
    std::vector<Vec3> GunsRotation;
    int currentGun = 0;
    Text* powerText = nullptr;
    /// The number the label shows, counting toward currentPower.
    int powerWritten = 0;
    int currentPower = 0;
    float yearIncreaseSpeed = 0.5f;
    float turnAmount = 1.0f;
    LayerMask GroundMask;
    float distanceToGround = 0.0f;
    float turnSpeed = 10.0f;
    float forwardSpeed = 0.0f;
    /// World units of sideways travel per full screen width of drag.
    float sensitivity = 10.0f;
    bool canMove = false;
    bool pressed = false;
    Vec3 firstPos{0.0f};
    Vec3 secondPos{0.0f};
    float transformX = 0.0f;
    bool rotate = false;
    float xClamp = 2.5f;
    float currentShootInterval = 0.0f;
    Transform* currentShootPoint = nullptr;
    float shootCounter = 0.0f;
    std::string currentBullet;
    std::string currentSpark;
    Vec3 currentEuler{0.0f};
    bool canShoot = false;
    float shootForce = 0.0f;
    bool onFinish = false;
    LayerMask inGameEnemyLayerMask;
    bool animationPlaying = false;
    float currentAnimDistance = 0.0f;
    UiImage* yearFillImage = nullptr;
    SceneObject* yearBar = nullptr;
    LayerMask enemyLayer;
    float yearFillAmount = 0.0f;
    float finishCounter = 0.0f;
    /// Bonus multiplier of the reward.
    float xAmount = 1.0f;
    int finalGunNumber = 0;
    float finishDownGradeInterval = 0.0f;
    std::vector<SceneObject*> finalEnemies;
    bool stopBend = false;
    float CutForceUp = 0.0f;
    float highestX = 0.0f;
    /// Power per gun model.
    int gunChangeInterval = 100;
    int currentInterval = 0;
    WorldBend* bender = nullptr;
    float tapticCounter = 0.0f;
    int manKilled = 0;
    int finalManKilled = 0;
    /// The companion guns, hidden until a weapon door brings them out.
    std::vector<DummyGunParent*> otherGuns;

    static void describe(Fields<GunParentScript>& f) {
        f.field("GunsInside", &GunParentScript::GunsInside)
            .field("GunsScale", &GunParentScript::GunsScale)
            .field("GunsRotation", &GunParentScript::GunsRotation)
            .field("currentGun", &GunParentScript::currentGun, "Index in GunsInside of the model shown")
            .field("powerText", &GunParentScript::powerText)
            .field("powerWritten", &GunParentScript::powerWritten)
            .field("currentPower", &GunParentScript::currentPower)
            .field("yearIncreaseSpeed", &GunParentScript::yearIncreaseSpeed,
                   "Seconds the power label takes to count to a new power")
            .field("turnAmount", &GunParentScript::turnAmount, "How strongly a drag yaws the rig")
            .field("GroundMask", &GunParentScript::GroundMask, "Kept for scene files; nothing reads it")
            .field("distanceToGround", &GunParentScript::distanceToGround,
                   "Kept for scene files; nothing reads it")
            .field("turnSpeed", &GunParentScript::turnSpeed, "Rate of the yaw toward the drag, per second")
            .field("forwardSpeed", &GunParentScript::forwardSpeed)
            .field("sensitivity", &GunParentScript::sensitivity,
                   "World units of sideways travel per full screen width of drag")
            .field("canMove", &GunParentScript::canMove)
            .field("pressed", &GunParentScript::pressed)
            .field("firstPos", &GunParentScript::firstPos)
            .field("secondPos", &GunParentScript::secondPos)
            .field("transformX", &GunParentScript::transformX)
            .field("rotate", &GunParentScript::rotate)
            .field("xClamp", &GunParentScript::xClamp,
                   "The steered x stays within -xClamp to +xClamp, in world units")
            .field("currentShootInterval", &GunParentScript::currentShootInterval)
            .field("currentShootPoint", &GunParentScript::currentShootPoint)
            .field("shootCounter", &GunParentScript::shootCounter)
            .field("currentBullet", &GunParentScript::currentBullet)
            .field("currentSpark", &GunParentScript::currentSpark)
            .field("currentEuler", &GunParentScript::currentEuler)
            .field("canShoot", &GunParentScript::canShoot)
            .field("shootForce", &GunParentScript::shootForce,
                   "Impulse given to each bullet along the rig's forward direction")
            .field("onFinish", &GunParentScript::onFinish)
            .field("inGameEnemyLayerMask", &GunParentScript::inGameEnemyLayerMask,
                   "Layers the close-range weapons' look-ahead ray hits")
            .field("animationPlaying", &GunParentScript::animationPlaying)
            .field("currentAnimDistance", &GunParentScript::currentAnimDistance)
            .field("yearFillImage", &GunParentScript::yearFillImage, "The fill of the year bar")
            .field("yearBar", &GunParentScript::yearBar, "The year bar, which shakes at each power change")
            .field("enemyLayer", &GunParentScript::enemyLayer, "Kept for scene files; nothing reads it")
            .field("yearFillAmount", &GunParentScript::yearFillAmount)
            .field("finishCounter", &GunParentScript::finishCounter)
            .field("xAmount", &GunParentScript::xAmount)
            .field("finalGunNumber", &GunParentScript::finalGunNumber)
            .field("finishDownGradeInterval", &GunParentScript::finishDownGradeInterval,
                   "Seconds between the power's drain steps on the finish run")
            .field("finalEnemies", &GunParentScript::finalEnemies)
            .field("stopBend", &GunParentScript::stopBend)
            .field("CutForceUp", &GunParentScript::CutForceUp,
                   "Force that throws the upper half of an enemy a close-range weapon cuts; a bullet's cut "
                   "uses ten times it")
            .field("highestX", &GunParentScript::highestX)
            .field("gunChangeInterval", &GunParentScript::gunChangeInterval,
                   "Power per gun model: each step of this many years shows the next model")
            .field("currentInterval", &GunParentScript::currentInterval)
            .field("bender", &GunParentScript::bender)
            .field("tapticCounter", &GunParentScript::tapticCounter)
            .field("manKilled", &GunParentScript::manKilled)
            .field("finalManKilled", &GunParentScript::finalManKilled)
            .field("otherGuns", &GunParentScript::otherGuns);
    }

    void created() override;
    void beforeFirstFrame() override;
    void everyFrame() override;
    void destroyed() override;
    /// Everything on the track reaches the rig here; doors are the only kind that acts on it.
    void triggerEnter(Collider& other) override;

    /// Re-evaluate the gun model after a caller raised currentPower; `amount` is only logged.
    Sequence LevelUp(int amount);
    /// Re-evaluate the gun model after a caller lowered currentPower.
    Sequence LevelDown(int amount);
    /// Shakes a bar object: a quick swell and wobble (no wobble with reduced motion), resting at
    /// scale 1.5.
    Sequence shakeMainBar(SceneObject* mainBar);
    /// What a power upgrade bought with coins looks like on the rig: a burst of "UpgradeEffect"
    /// and a swell of the shown model. The shop runs it, so it ends with the shop's object.
    Sequence PowerUpgradeFeedback();
    /// Drops `enemy` from the final enemies; once none are left the level is won and the rig
    /// glides on to where the farthest stood.
    void FinalEnemyRemove(SceneObject* enemy);

    /// The model a power shows after a rise or a fall, for `count` models `interval` apart.
    [[nodiscard]] static int gunAfterRise(int power, int interval, int count);
    [[nodiscard]] static int gunAfterFall(int power, int interval, int count);
    /// The number the power label shows `progress` (0 to 1) of the way through its count from
    /// `from` to `to`: a whole number, exactly `to` at 1, at any power the int holds.
    [[nodiscard]] static int countedPower(int from, int to, float progress);
    /// The label's text of a power: its absolute value in decimal ("2147483648" for INT_MIN).
    [[nodiscard]] static std::string powerLabel(int power);

  private:
    void ForwardMovement();
    void HorizontalMovement();
    void developmentKeys();
    /// Counts down to the next shot of a firearm and fires it.
    void firingStep();
    void Shoot();
    /// What a close-range model would strike, for the log.
    void meleeLookAhead();
    void touchDoor(Collider& doorCollider);
    /// Switches to the finish run and freezes the reward inputs.
    void touchFinishLine(Collider& finishCollider);
    /// A close-range model cuts what it can; on the finish run a final enemy decides the level.
    void touchEnemy(Collider& enemyCollider);
    /// The end of the bonus track.
    void touchHardFinish();
    /// Replaces steering after the finish line: straight on, passed enemies dropped, the model
    /// re-evaluated at every drain interval.
    void finishRunStep();
    /// The coin burst of a strike, from the pool.
    void spawnCoinEffect(const Vec3& position, const Quat& rotation);
    /// The level controller, or null with one log line.
    GameManager* levelController();
    /// Brings the companion guns out: both for a weapon door, the next hidden one for 0.
    void DoubleGun(int multiAmountGun);
    /// Shows a hidden companion and grows it to its riding size.
    void bringOut(DummyGunParent& companion);
    /// Has every companion that is out follow the rig's re-evaluation, run by the rig.
    void startCompanionSwitches(bool ChangedLevel);

    /// Switches to currentGun (true) or swells it (false).
    Sequence ActivateCurrentGun(bool ChangedLevel);
    void ChangeUIYear(int amount);
    /// Counts the label to currentPower with a wobble (left out with reduced motion), a swell and
    /// a flash of `changeColor`.
    Sequence ChangePowerText(Color changeColor);
    /// Fits the trigger box to what the model draws.
    void fitColliderTo(SceneObject& model);

    SequenceHandle notice_;
    std::vector<SceneObject*> passedEnemies_;
    bool noPoolerLogged_ = false;
    bool noCompanionsLogged_ = false;
    bool noCoinPoolLogged_ = false;
    bool noUpgradeEffectLogged_ = false;
    bool noCameraLogged_ = false;
    bool noFinalScriptLogged_ = false;
    bool noEnemyScriptLogged_ = false;
    bool noLevelLogged_ = false;
    bool oneCompanionLogged_ = false;
};

}  // namespace ys
