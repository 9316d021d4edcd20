#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/sequence/Sequence.h"

namespace ys {

class BoxCollider;
class ObjectPooler;
class SceneObject;
class TweenEngine;
class Transform;

/// What the rig and its companions share about their gun models: both carry the same list of
/// models, show one at a time and fire its bullets the same way.

/// Gathers the owner's direct children tagged "Gun", in child order, with their authored scale
/// and angles, and hides each (scale zero) until a switch grows it in.
void collectGunModels(SceneObject& owner, std::vector<SceneObject*>& models, std::vector<Vec3>& scales,
                      std::vector<Vec3>& rotations);

/// Gives model `*shown` a short swell to 1.2 times its authored scale over 0.2 s and back over
/// 0.1 s. The way back goes to the model shown by then: a switch during the swell has shrunk the
/// one it started on, and growing that back would leave two guns out.
Sequence swellShownModel(TweenEngine* tweens, const std::vector<SceneObject*>* models,
                         const std::vector<Vec3>* scales, const int* shown);

/// Sizes `box` to what `model` draws (the world bounds of its renderers); nothing when it draws
/// nothing.
void fitBoxToModel(BoxCollider& box, const SceneObject& model);

/// One shot of gun model `gun` of `models`, fired by `shooter`.
struct Shot {
    std::string_view bullet;
    std::string_view spark;
    const Transform* muzzle = nullptr;
    /// The muzzle's world angles as recorded at the switch.
    Vec3 euler{0.0f};
    int gun = 0;
    const std::vector<SceneObject*>* models = nullptr;
    /// Whose forward the bullet flies along, and whose rotation the crossbow and the musket take.
    const Transform* shooter = nullptr;
    float force = 0.0f;
    /// A radius for the bullet's sphere collider; zero or less leaves it as the pool made it.
    float bulletRadius = 0.0f;
};

/// The shot the shown model of a gun holder fires; the rig and its companions keep it in fields
/// of the same names.
template <class Holder>
Shot shotOf(const Holder& holder) {
    Shot shot;
    shot.bullet = holder.currentBullet;
    shot.spark = holder.currentSpark;
    shot.muzzle = holder.currentShootPoint;
    shot.euler = holder.currentEuler;
    shot.gun = holder.currentGun;
    shot.models = &holder.GunsInside;
    shot.shooter = &holder.transform();
    shot.force = holder.shootForce;
    return shot;
}

/// Takes a bullet and a spark from the pools, plays the spark and launches the bullet; returns
/// the bullet (null when its pool gave none).
SceneObject* fireShot(ObjectPooler& pooler, const Shot& shot);

}  // namespace ys
