/*
 * Runs a world's physics in fixed steps on top of Bullet and answers ray queries against it. Frame
 * time collects until it fills whole steps. Each step brings actors and joints up to date with the
 * scene, simulates, writes poses back, then gathers trigger pairs and delivers their enters.
 * Components register through add and leave through forget, which detaches them from pairs, joints
 * and actors and leaves the emptied places for a compaction before a later step. The layer table
 * is read from the asset root unless code has set one, and a changed table marks every actor for
 * rebuilding.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Body.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/JointSet.h"
#include "platform/physics/OverlapFilter.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsSync.h"
#include "platform/physics/SweptTests.h"
#include "platform/physics/TriggerPairs.h"
#include "platform/world/World.h"

namespace ys {

namespace {

/// The nearest collider on a layer of the mask, skipping disabled ones.
class RayCallback : public btCollisionWorld::ClosestRayResultCallback {
  public:
    RayCallback(const btVector3& from, const btVector3& to, LayerMask mask)
        : ClosestRayResultCallback(from, to), mask_(mask) {
        // All group bits are set, but the override below ignores the ray's group and tests only
        // the proxy's group against the mask.
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = static_cast<int>(mask.bits);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (proxy->m_collisionFilterGroup & m_collisionFilterMask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // The proxy test covers a whole actor, which may hold several colliders, so the collider
        // actually hit is checked again here. For a compound shape Bullet passes the child's index
        // as the triangle index; -1 stands for a hit without shape info. Returning the unchanged
        // fraction rejects the hit without shortening the ray, so colliders behind it can still be
        // found.
        const PhysicsActor* actor = PhysicsActor::of(result.m_collisionObject);
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* hit = actor != nullptr ? actor->childAt(child) : nullptr;
        if (hit == nullptr || !hit->isActiveAndEnabled() || !mask_.contains(hit->object().layer()))
            return m_closestHitFraction;
        // Set together with the base class's fraction, point and normal, so all four describe the
        // same accepted hit.
        collider = hit;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    Collider* collider = nullptr;

  private:
    LayerMask mask_;
};

}  // namespace

// ---- Life --------------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(World& world)
    : world_(&world),
      bullet_(std::make_unique<BulletWorld>()),
      pairs_(std::make_unique<TriggerPairs>(layers_)),
      sweeps_(std::make_unique<SweptTests>(*bullet_, layers_, *pairs_)),
      joints_(std::make_unique<JointSet>(*this, *bullet_)),
      sync_(std::make_unique<PhysicsSync>(*this, *bullet_, *joints_, *pairs_)) {
    bullet_->filter = std::make_unique<OverlapFilter>();
    // Bullet keeps only a raw pointer to the callback; the filter member owns it.
    bullet_->world.getPairCache()->setOverlapFilterCallback(bullet_->filter.get());
    bullet_->world.setGravity(toBullet(gravity_));
    // Sleeping bodies keep their boxes; everything else is updated anyway.
    bullet_->world.setForceUpdateAllAabbs(false);
    loadLayerTable();
}

// Joints go first because a Bullet constraint refers to the rigid bodies it connects.
PhysicsSystem::~PhysicsSystem() {
    joints_->releaseAll();
    sync_->releaseAll();
}

PhysicsSystem& PhysicsSystem::of(World& world) {
    if (auto* system = world.system<PhysicsSystem>()) return *system;
    return world.addSystem<PhysicsSystem>(world);
}

void PhysicsSystem::loadLayerTable() {
    // Noted before the file is looked for, so a root without a table is not searched again at each
    // step.
    layersRoot_ = world_->assets().root();
    const std::filesystem::path file = layersRoot_ / "physics.json";
    const std::string shown = world_->assets().displayName(file);
    LayerTable table;
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        std::vector<std::string> errors;
        table = LayerTable::load(file, shown, errors);
        for (const std::string& line : errors) log::line("physics: " + line);
    } else {
        log::line("physics: no " + shown + "; every layer meets every layer");
    }
    // An equal table returns early, which spares rebuilding every actor.
    if (table == layers_) return;
    layers_ = table;
    sync_->markAllDirty();
}

void PhysicsSystem::setLayerTable(const LayerTable& table) {
    // From here on a change of asset root no longer replaces the table.
    layersSet_ = true;
    layers_ = table;
    sync_->markAllDirty();
}

void PhysicsSystem::setGravity(const Vec3& gravity) {
    gravity_ = gravity;
    bullet_->world.setGravity(toBullet(gravity));
    // Bullet's world setter passes over sleeping bodies, so the motion settings are applied to
    // every actor afterwards.
    sync_->applyMotionToAll();
}

void PhysicsSystem::applyMotion(PhysicsActor& actor) const {
    sync_->applyMotion(actor);
}

int PhysicsSystem::objectsInWorld() const {
    return sync_->objectsInWorld();
}

std::int64_t PhysicsSystem::movesPushed() const {
    return sync_->movesPushed();
}

std::int64_t PhysicsSystem::entersDelivered() const {
    return pairs_->entersDelivered();
}

// ---- Registration ------------------------------------------------------------------------------

void PhysicsSystem::add(Collider& collider) {
    if (collider.system_ == this) return;
    sync_->add(collider);
}

void PhysicsSystem::add(Body& body) {
    if (body.system_ == this) return;
    sync_->add(body);
}

void PhysicsSystem::add(ConeTwistJoint& joint) {
    if (joint.system_ == this) return;
    joints_->add(joint);
}

void PhysicsSystem::forget(Collider& collider) {
    if (collider.system_ != this) return;
    // Pairs end while the collider is still registered; its place in the lists is dropped later by
    // compact().
    pairs_->end(collider);
    sync_->forget(collider);
    compactPending_ = true;
}

void PhysicsSystem::forget(Body& body) {
    if (body.system_ != this) return;
    // Joints hear of it before the body's actor is given up.
    joints_->bodyForgotten(body);
    sync_->forget(body);
    compactPending_ = true;
}

void PhysicsSystem::forget(ConeTwistJoint& joint) {
    if (joint.system_ != this) return;
    joints_->forget(joint);
    compactPending_ = true;
}

void PhysicsSystem::compact() {
    // While enters are being delivered the lists keep their places; the request stays pending for
    // a later step.
    if (!compactPending_ || pairs_->delivering()) return;
    sync_->compact();
    joints_->compact();
    compactPending_ = false;
}

// ---- Hooks -------------------------------------------------------------------------------------

void PhysicsSystem::objectDeactivated(SceneObject& object) {
    // Out of the world at once, so rays stop meeting it and a later overlap is a new enter.
    object.forEachInHierarchy(
        [this](SceneObject& o) {
            // Children are visited too, even inactive ones. Components stay registered, unlike in
            // forget, so the next step can take them back.
            for (const auto& component : o.components()) {
                if (auto* c = dynamic_cast<Collider*>(component.get()); c != nullptr && c->system_ == this) {
                    pairs_->end(*c);
                    sync_->deactivate(*c);
                } else if (auto* b = dynamic_cast<Body*>(component.get());
                           b != nullptr && b->system_ == this) {
                    sync_->deactivate(*b);
                }
            }
        },
        Inactive::Include);
}

void PhysicsSystem::objectDestroyed(SceneObject& object) {
    // Handles this object's own components only, not its children's. Each forget ignores a
    // component that belongs to no system or to another one.
    for (const auto& component : object.components()) {
        if (auto* c = dynamic_cast<Collider*>(component.get())) {
            forget(*c);
        } else if (auto* b = dynamic_cast<Body*>(component.get())) {
            forget(*b);
        } else if (auto* j = dynamic_cast<ConeTwistJoint*>(component.get())) {
            forget(*j);
        }
    }
}

// ---- Stepping ----------------------------------------------------------------------------------

void PhysicsSystem::step(World& /*world*/, Ticks dt) {
    carried_ += dt;
    int steps = 0;
    // The cap bounds the work of a long frame. If it were 4, a frame worth 10.25 steps would run
    // 4.
    while (carried_ >= kStepTicks && steps < kMaxStepsPerFrame) {
        carried_ -= kStepTicks;
        fixedStep();
        ++steps;
    }
    // Drops whole steps left over by the cap but keeps the fraction: in that example 6 steps are
    // lost and 0.25 carries over.
    carried_ %= kStepTicks;
}

void PhysicsSystem::stepOnce() {
    // Leaves the carried time alone, so the next frame's step count is unaffected.
    fixedStep();
}

void PhysicsSystem::fixedStep() {
    if (!layersSet_ && world_->assets().root() != layersRoot_) loadLayerTable();
    // The order matters from here: colliders find their bodies before actors are built, and joints
    // follow once the actors are current.
    compact();
    sync_->syncColliders();
    sync_->syncActors();
    joints_->sync();
    const auto simulationStart = std::chrono::steady_clock::now();
    // With zero substeps Bullet advances by exactly the given time in one go, without its own
    // accumulator or interpolation.
    bullet_->world.stepSimulation(kStepSeconds, 0, kStepSeconds);
    bulletStepTime_ += std::chrono::steady_clock::now() - simulationStart;
    ++steps_;
    sync_->writeBack();
    pairs_->collectContacts(bullet_->dispatcher);
    sweeps_->sweepFast(sync_->actors());
    // Last, so handlers see objects at the poses this step produced.
    pairs_->deliverEnters();
}

// ---- Queries -----------------------------------------------------------------------------------

std::optional<RayHit> PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                             LayerMask mask) const {
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) return std::nullopt;
    // An endless ray still needs an end point.
    const float reach = std::min(maxDistance, 1e6f);
    const Vec3 to = origin + direction / length * reach;
    RayCallback callback(toBullet(origin), toBullet(to), mask);
    // Meets shapes where Bullet last had them; objects moved by code since then count from the
    // next step.
    bullet_->world.rayTest(toBullet(origin), toBullet(to), callback);
    if (!callback.hasHit() || callback.collider == nullptr) return std::nullopt;
    RayHit hit;
    hit.collider = callback.collider;
    hit.point = fromBullet(callback.m_hitPointWorld);
    hit.normal = fromBullet(callback.m_hitNormalWorld);
    // The fraction is relative to the clamped reach: a hit at 0.25 of a 50 unit ray is 12.5 away.
    hit.distance = callback.m_closestHitFraction * reach;
    return hit;
}

}  // namespace ys
