/*
 * Holds the steps that gun holders share: listing their models, swelling the shown one, fitting a
 * box to it and firing a shot. The functions keep no state of their own; the caller owns the
 * lists, and one index picks the same gun in each of them. collectGunModels therefore has to run
 * before the others are given those lists.
 */
#include "rig/GunModels.h"

#include <algorithm>

#include "combat/ObjectPooler.h"
#include "platform/anim/Animator.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/Trail.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/TweenEngine.h"
#include "platform/world/World.h"

namespace ys {

void collectGunModels(SceneObject& owner, std::vector<SceneObject*>& models, std::vector<Vec3>& scales,
                      std::vector<Vec3>& rotations) {
    // Children without the tag are skipped, so a gun's index can differ from its child index. The
    // scale is read before it is zeroed, as the lists are the only record of it here.
    for (const auto& child : owner.children()) {
        if (!child->compareTag("Gun")) continue;
        models.push_back(child.get());
        scales.push_back(child->transform().localScale());
        rotations.push_back(child->transform().localEulerAngles());
        child->transform().setLocalScale(Vec3(0.0f));
    }
}

// The arguments are pointers because the sequence reads them again after its wait; what they point
// to must outlive it.
Sequence swellShownModel(TweenEngine* tweens, const std::vector<SceneObject*>* models,
                         const std::vector<Vec3>* scales, const int* shown) {
    const int count = static_cast<int>(std::min(models->size(), scales->size()));
    if (*shown < 0 || *shown >= count) co_return;
    const auto gun = static_cast<std::size_t>(*shown);
    Transform& swelling = (*models)[gun]->transform();
    // Stops a scale tween still running from an earlier switch or swell, which would pull against
    // this one.
    tweens->kill(&swelling);
    tweens->scale(swelling, (*scales)[gun] * 1.2f, 0.2f);
    co_await seconds(0.2);
    const auto now = static_cast<std::size_t>(std::clamp(*shown, 0, count - 1));
    tweens->scale((*models)[now]->transform(), (*scales)[now], 0.1f);
    co_await seconds(0.1);
}

void fitBoxToModel(BoxCollider& box, const SceneObject& model) {
    // The first renderer sets the bounds outright; merging it with the initial Aabb could stretch
    // the box. Spans of -1 to 1 and 0 to 3 in x give a size of 4.
    bool any = false;
    Aabb bounds;
    for (const MeshRenderer* renderer : model.getComponentsInChildren<MeshRenderer>()) {
        const Aabb b = renderer->bounds();
        bounds.min = any ? glm::min(bounds.min, b.min) : b.min;
        bounds.max = any ? glm::max(bounds.max, b.max) : b.max;
        any = true;
    }
    if (any) box.setSize(bounds.size());
}

SceneObject* fireShot(ObjectPooler& pooler, const Shot& shot) {
    // The caller must supply a muzzle and a shooter, as neither is tested for null here.
    const Vec3 muzzle = shot.muzzle->position();
    const Quat aim = quatFromEuler(shot.euler);
    SceneObject* bullet = pooler.SpawnFromPool(shot.bullet, muzzle, aim);
    SceneObject* spark = pooler.SpawnFromPool(shot.spark, muzzle, aim);

    const auto playShoot = [&shot](std::size_t model) {
        if (shot.models == nullptr || model >= shot.models->size()) return;
        if (auto* animator = (*shot.models)[model]->getComponent<Animator>()) animator->play("Shoot");
    };
    // The bow and the crossbow draw their string; the crossbow's and the musket's shots follow
    // the shooter's steering rather than the muzzle's authored angle.
    if (shot.gun == 4) playShoot(4);
    if (shot.gun == 5) playShoot(5);
    if ((shot.gun == 5 || shot.gun == 6) && bullet != nullptr)
        bullet->transform().setRotation(shot.shooter->rotation());

    if (spark != nullptr)
        if (auto* particles = spark->getComponentInChildren<ParticleSystem>()) particles->play();
    // The spark has played by now, so a shot whose bullet pool gave nothing still flashes.
    if (bullet == nullptr) return nullptr;
    if (auto* body = bullet->getComponent<Body>()) {
        // Pooled bullets come back mid-flight: drop whatever motion the last shot left.
        body->setVelocity(Vec3(0.0f));
        if (shot.bulletRadius > 0.0f)
            if (auto* sphere = bullet->getComponent<SphereCollider>()) sphere->setRadius(shot.bulletRadius);
        body->setKinematic(true);
        body->setKinematic(false);
        // Without this the trail would draw a streak from where the bullet was last used to the
        // muzzle.
        if (auto* trail = bullet->getComponentInChildren<Trail>()) trail->clear();
        // The velocity was zeroed above, so the speed comes from this impulse alone, whatever the
        // bullet did before.
        body->addForce(shot.shooter->forward() * shot.force, ForceMode::Impulse);
    }
    return bullet;
}

}  // namespace ys
