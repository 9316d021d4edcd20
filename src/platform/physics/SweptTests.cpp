#include "platform/physics/SweptTests.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerTable.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/TriggerPairs.h"

namespace ys {

namespace {

/// Collects every collider a swept shape passes through, not only the nearest.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
  public:
    SweepCallback(const LayerTable& layers, TriggerPairs& pairs, const PhysicsActor& self, Collider& collider,
                  int layer)
        : layers_(&layers), pairs_(&pairs), self_(&self), collider_(&collider), layer_(layer) {
        m_collisionFilterGroup = layerBit(layer);
        m_collisionFilterMask = static_cast<int>(layers.maskOf(layer).bits);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ConvexResultCallback::needsCollision(proxy)) return false;
        const PhysicsActor* other =
            PhysicsActor::of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (other == nullptr || other == self_ || self_->ignores(*other)) return false;
        return collider_->isTrigger() || other->hasTrigger;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool /*normalInWorldSpace*/) override {
        const PhysicsActor* other = PhysicsActor::of(result.m_hitCollisionObject);
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* hit = other != nullptr ? other->childAt(child) : nullptr;
        if (hit != nullptr && (collider_->isTrigger() || hit->isTrigger()) && hit->isActiveAndEnabled() &&
            layers_->meets(layer_, hit->object().layer()))
            pairs_->add(*collider_, *hit);
        // Keep the whole path open: every hit counts, not only the first.
        return m_closestHitFraction;
    }

  private:
    const LayerTable* layers_;
    TriggerPairs* pairs_;
    const PhysicsActor* self_;
    Collider* collider_;
    int layer_;
};

}  // namespace

SweptTests::SweptTests(BulletWorld& bullet, const LayerTable& layers, TriggerPairs& pairs)
    : bullet_(&bullet), layers_(&layers), pairs_(&pairs) {}

void SweptTests::sweepFast(const std::vector<std::unique_ptr<PhysicsActor>>& actors) {
    for (const auto& actor : actors)
        if (actor->inWorld && actor->sweepExtent > 0.0f) sweep(*actor);
}

void SweptTests::sweep(PhysicsActor& actor) {
    const btTransform& from = actor.previous;
    const btTransform& to = actor.rigid->getWorldTransform();
    if ((to.getOrigin() - from.getOrigin()).length() <= actor.sweepExtent) return;
    for (std::size_t i = 0; i < actor.children.size(); ++i) {
        Collider* c = actor.children[i];
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        const auto* shape = static_cast<const btConvexShape*>(actor.shapes[i].get());
        const btTransform& local = actor.compound->getChildTransform(static_cast<int>(i));
        SweepCallback callback(*layers_, *pairs_, actor, *c, c->object().layer());
        bullet_->world.convexSweepTest(shape, from * local, to * local, callback);
    }
}

}  // namespace ys
