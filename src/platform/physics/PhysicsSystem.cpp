#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/scene/SceneManager.h"
#include "platform/world/World.h"

namespace ys {

namespace {

constexpr float kLightest = 1e-4f;

int layerBit(int layer) {
    return static_cast<int>(LayerMask::of(layer).bits);
}

/// Where an object stands, without its scale: Bullet bodies are rigid.
btTransform poseOf(const SceneObject& object, const Mat4& world) {
    return btTransform(toBullet(object.transform().rotation()), toBullet(Vec3(world[3])));
}

/// A collider's object relative to the actor's object: the product of the local matrices and
/// rotations in between. Built from local values only, so it stays bit-identical while nothing
/// in between changes, however the actor moves.
struct Relative {
    Mat4 matrix{1.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

Relative relativeTo(const SceneObject& object, const SceneObject& actorObject) {
    Relative r;
    for (const SceneObject* o = &object; o != nullptr && o != &actorObject; o = o->parent()) {
        r.matrix = o->transform().localMatrix() * r.matrix;
        r.rotation = o->transform().localRotation() * r.rotation;
    }
    return r;
}

int depthOf(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* o = object.parent(); o != nullptr; o = o->parent()) ++depth;
    return depth;
}

/// Notes the local transforms from `from` up to (not including) `stop`.
void record(std::vector<ChainLink>& links, const SceneObject* from, const SceneObject* stop) {
    links.clear();
    for (const SceneObject* o = from; o != nullptr && o != stop; o = o->parent()) {
        const Transform& t = o->transform();
        links.push_back({o, t.localPosition(), t.localRotation(), t.localScale()});
    }
}

/// Nothing between `from` and `stop` was moved or re-parented since `record`.
bool unchanged(const std::vector<ChainLink>& links, const SceneObject* from, const SceneObject* stop) {
    const SceneObject* o = from;
    for (const ChainLink& link : links) {
        if (o != link.object) return false;
        const Transform& t = o->transform();
        if (t.localPosition() != link.position || t.localRotation() != link.rotation ||
            t.localScale() != link.scale)
            return false;
        o = o->parent();
    }
    return o == stop;
}

/// Whether an actor's compound takes this collider (see PhysicsActor::part).
bool takes(const PhysicsActor& actor, const Collider& c) {
    return actor.part == 0 || (actor.part == 2) == c.isTrigger();
}

const std::vector<Collider*>& membersOf(const PhysicsActor& actor) {
    return actor.owner != nullptr ? actor.owner->members : actor.members;
}

/// The actor whose rebuild settles this one's shapes.
PhysicsActor* rootOf(PhysicsActor* actor) {
    return actor != nullptr && actor->owner != nullptr ? actor->owner : actor;
}

const Body* bodyOf(const PhysicsActor& actor) {
    return actor.owner != nullptr ? actor.owner->body : actor.body;
}

bool liveAndActive(const SceneObject& object) {
    return object.isLive() && !object.isBeingDestroyed() && object.activeInHierarchy();
}

template <class T>
void eraseValue(std::vector<T*>& list, const T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

/// Everything Bullet needs, in construction order.
struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btEmptyShape empty;
    std::unique_ptr<btOverlapFilterCallback> filter;
};

// ---- Bullet callbacks --------------------------------------------------------------------------

/// Decides which pairs Bullet tests shape against shape: layers that meet, and only pairs that
/// can matter (a trigger is involved, or solid shapes where one side moves by simulation).
class PhysicsSystem::OverlapFilter : public btOverlapFilterCallback {
  public:
    explicit OverlapFilter(const PhysicsSystem& system) : system_(&system) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
            return false;
        const PhysicsActor* a = actorOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const PhysicsActor* b = actorOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (a == nullptr || b == nullptr) return true;
        const bool matters =
            a->hasTrigger || b->hasTrigger || ((a->dynamic || b->dynamic) && a->hasSolid && b->hasSolid);
        return matters && !system_->ignores(*a, *b);
    }

  private:
    const PhysicsSystem* system_;
};

/// Collects every collider a swept shape passes through, not only the nearest.
class PhysicsSystem::SweepCallback : public btCollisionWorld::ConvexResultCallback {
  public:
    SweepCallback(PhysicsSystem& system, const PhysicsActor& self, Collider& collider, int layer)
        : system_(&system), self_(&self), collider_(&collider), layer_(layer) {
        m_collisionFilterGroup = layerBit(layer);
        m_collisionFilterMask = static_cast<int>(system.layers_.maskOf(layer).bits);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ConvexResultCallback::needsCollision(proxy)) return false;
        const PhysicsActor* other = actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (other == nullptr || other == self_ || system_->ignores(*self_, *other)) return false;
        return collider_->isTrigger() || other->hasTrigger;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool /*normalInWorldSpace*/) override {
        const PhysicsActor* other = actorOf(result.m_hitCollisionObject);
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* hit = other != nullptr ? childCollider(*other, child) : nullptr;
        if (hit != nullptr && (collider_->isTrigger() || hit->isTrigger()) && hit->isActiveAndEnabled() &&
            system_->layers_.meets(layer_, hit->object().layer()))
            system_->addPair(*collider_, *hit);
        // Keep the whole path open: every hit counts, not only the first.
        return m_closestHitFraction;
    }

  private:
    PhysicsSystem* system_;
    const PhysicsActor* self_;
    Collider* collider_;
    int layer_;
};

/// The nearest collider on a layer of the mask, skipping disabled ones.
class PhysicsSystem::RayCallback : public btCollisionWorld::ClosestRayResultCallback {
  public:
    RayCallback(const btVector3& from, const btVector3& to, LayerMask mask)
        : ClosestRayResultCallback(from, to), mask_(mask) {
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = static_cast<int>(mask.bits);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (proxy->m_collisionFilterGroup & m_collisionFilterMask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const PhysicsActor* actor = actorOf(result.m_collisionObject);
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* hit = actor != nullptr ? childCollider(*actor, child) : nullptr;
        if (hit == nullptr || !hit->isActiveAndEnabled() || !mask_.contains(hit->object().layer()))
            return m_closestHitFraction;
        collider = hit;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    Collider* collider = nullptr;

  private:
    LayerMask mask_;
};

// ---- Life --------------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(World& world) : world_(&world), bullet_(std::make_unique<BulletWorld>()) {
    bullet_->filter = std::make_unique<OverlapFilter>(*this);
    bullet_->world.getPairCache()->setOverlapFilterCallback(bullet_->filter.get());
    bullet_->world.setGravity(toBullet(gravity_));
    // Sleeping bodies keep their boxes; everything else is updated anyway.
    bullet_->world.setForceUpdateAllAabbs(false);
    colliders_.reserve(256);
    bodies_.reserve(256);
    actors_.reserve(256);
    dynamicOrder_.reserve(128);
    previous_.reserve(256);
    current_.reserve(256);
    enters_.reserve(64);
    loadLayerTable();
}

PhysicsSystem::~PhysicsSystem() {
    for (ConeTwistJoint* joint : joints_) {
        if (joint == nullptr) continue;
        removeJoint(*joint);
        joint->constraint_.reset();
        joint->system_ = nullptr;
    }
    for (auto& actor : actors_) removeFromWorld(*actor);
    for (Collider* c : colliders_) {
        if (c == nullptr) continue;
        c->system_ = nullptr;
        c->body_ = nullptr;
        c->lone_ = c->actor_ = nullptr;
    }
    for (Body* b : bodies_) {
        if (b == nullptr) continue;
        b->system_ = nullptr;
        b->actor_ = nullptr;
    }
    actors_.clear();
}

PhysicsSystem& PhysicsSystem::of(World& world) {
    if (auto* system = world.system<PhysicsSystem>()) return *system;
    return world.addSystem<PhysicsSystem>(world);
}

void PhysicsSystem::loadLayerTable() {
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
    if (table == layers_) return;
    layers_ = table;
    for (auto& actor : actors_) actor->dirty = true;
}

void PhysicsSystem::setLayerTable(const LayerTable& table) {
    layersSet_ = true;
    layers_ = table;
    for (auto& actor : actors_) actor->dirty = true;
}

void PhysicsSystem::setGravity(const Vec3& gravity) {
    gravity_ = gravity;
    bullet_->world.setGravity(toBullet(gravity));
    for (auto& actor : actors_) applyMotion(*actor);
}

int PhysicsSystem::objectsInWorld() const {
    return static_cast<int>(
        std::count_if(actors_.begin(), actors_.end(), [](const auto& actor) { return actor->inWorld; }));
}

// ---- Registration ------------------------------------------------------------------------------

PhysicsActor& PhysicsSystem::newActor() {
    auto actor = std::make_unique<PhysicsActor>();
    actor->order = nextActorOrder_++;
    actor->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &bullet_->empty);
    actor->rigid = std::make_unique<btRigidBody>(info);
    actor->rigid->setUserPointer(actor.get());
    // Bullet multiplies the two frictions of a contact: 0.8 each gives about the 0.6 of
    // familiar engines, so tumbling enemies and cut halves come to rest on the track.
    actor->rigid->setFriction(0.8f);
    actors_.push_back(std::move(actor));
    return *actors_.back();
}

void PhysicsSystem::add(Collider& collider) {
    if (collider.system_ == this) return;
    collider.system_ = this;
    collider.id_ = nextColliderId_++;
    colliders_.push_back(&collider);
}

void PhysicsSystem::add(Body& body) {
    if (body.system_ == this) return;
    body.system_ = this;
    PhysicsActor& actor = newActor();
    actor.body = &body;
    actor.object = &body.object();
    body.actor_ = &actor;
    bodies_.push_back(&body);
    applyMotion(actor);
    // Colliders at and below the body now belong to it.
    topologyChanged_ = true;
}

void PhysicsSystem::add(ConeTwistJoint& joint) {
    if (joint.system_ == this) return;
    joint.system_ = this;
    joints_.push_back(&joint);
}

void PhysicsSystem::forget(Collider& collider) {
    if (collider.system_ != this) return;
    endOverlaps(collider);
    if (collider.body_ != nullptr && collider.body_->actor_ != nullptr) {
        eraseValue(collider.body_->actor_->members, &collider);
        collider.body_->actor_->dirty = true;
    }
    if (collider.actor_ != nullptr) {
        // The compound still holds the shape until its actor is rebuilt; nothing may map to it.
        for (Collider*& child : collider.actor_->children)
            if (child == &collider) child = nullptr;
        rootOf(collider.actor_)->dirty = true;
    }
    if (collider.lone_ != nullptr) releaseActor(collider.lone_);
    std::replace(colliders_.begin(), colliders_.end(), &collider, static_cast<Collider*>(nullptr));
    compactPending_ = true;
    collider.system_ = nullptr;
    collider.body_ = nullptr;
    collider.lone_ = collider.actor_ = nullptr;
}

void PhysicsSystem::forget(Body& body) {
    if (body.system_ != this) return;
    for (ConeTwistJoint* joint : joints_) {
        if (joint == nullptr) continue;
        if (joint->builtFor_ == &body || joint->builtWith_ == &body) {
            removeJoint(*joint);
            joint->constraint_.reset();
            joint->builtFor_ = joint->builtWith_ = nullptr;
        }
        if (joint->connectedBody == &body) {
            joint->connectedBody = nullptr;
            joint->lost_ = true;
        }
    }
    PhysicsActor* actor = body.actor_;
    for (Collider* member : actor->members) {
        member->body_ = nullptr;
        if (member->actor_ == actor) member->actor_ = nullptr;
        member->chain_.clear();
    }
    releaseActor(actor);
    body.actor_ = nullptr;
    std::replace(bodies_.begin(), bodies_.end(), &body, static_cast<Body*>(nullptr));
    compactPending_ = true;
    topologyChanged_ = true;
    body.system_ = nullptr;
}

void PhysicsSystem::forget(ConeTwistJoint& joint) {
    if (joint.system_ != this) return;
    removeJoint(joint);
    joint.constraint_.reset();
    std::replace(joints_.begin(), joints_.end(), &joint, static_cast<ConeTwistJoint*>(nullptr));
    compactPending_ = true;
    joint.system_ = nullptr;
}

void PhysicsSystem::releaseActor(PhysicsActor* actor) {
    if (actor == nullptr) return;
    if (actor->proxy != nullptr) {
        PhysicsActor* proxy = std::exchange(actor->proxy, nullptr);
        for (Collider* member : actor->members)
            if (member->actor_ == proxy) member->actor_ = nullptr;
        releaseActor(proxy);
    }
    removeFromWorld(*actor);
    for (Collider* member : actor->members) {
        if (member->lone_ == actor) member->lone_ = nullptr;
        if (member->actor_ == actor) member->actor_ = nullptr;
    }
    eraseValue(dynamicOrder_, actor);
    auto it =
        std::find_if(actors_.begin(), actors_.end(), [actor](const auto& a) { return a.get() == actor; });
    if (it != actors_.end()) actors_.erase(it);
}

void PhysicsSystem::compact() {
    if (!compactPending_ || dispatching_) return;
    eraseValue(colliders_, static_cast<Collider*>(nullptr));
    eraseValue(bodies_, static_cast<Body*>(nullptr));
    eraseValue(joints_, static_cast<ConeTwistJoint*>(nullptr));
    compactPending_ = false;
}

// ---- Hooks -------------------------------------------------------------------------------------

void PhysicsSystem::objectDeactivated(SceneObject& object) {
    // Out of the world at once, so rays stop meeting it and a later overlap is a new enter.
    object.forEachInHierarchy(
        [this](SceneObject& o) {
            for (const auto& component : o.components()) {
                if (auto* c = dynamic_cast<Collider*>(component.get()); c != nullptr && c->system_ == this) {
                    endOverlaps(*c);
                    c->wanted_ = false;
                    if (c->lone_ != nullptr) removeFromWorld(*c->lone_);
                    if (c->actor_ != nullptr) rootOf(c->actor_)->dirty = true;
                } else if (auto* b = dynamic_cast<Body*>(component.get());
                           b != nullptr && b->system_ == this) {
                    b->wanted_ = false;
                    removeFromWorld(*b->actor_);
                }
            }
        },
        Inactive::Include);
}

void PhysicsSystem::objectDestroyed(SceneObject& object) {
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
    while (carried_ >= kStepTicks && steps < kMaxStepsPerFrame) {
        carried_ -= kStepTicks;
        fixedStep();
        ++steps;
    }
    carried_ %= kStepTicks;
}

void PhysicsSystem::stepOnce() {
    fixedStep();
}

void PhysicsSystem::fixedStep() {
    if (!layersSet_ && world_->assets().root() != layersRoot_) loadLayerTable();
    compact();
    syncColliders();
    syncActors();
    syncJoints();
    bullet_->world.stepSimulation(kStepSeconds, 0, kStepSeconds);
    ++steps_;
    writeBack();
    collectOverlaps();
    dispatchEnters();
}

// ---- Taking over what code changed ---------------------------------------------------------------

Body* PhysicsSystem::findBody(const Collider& collider) const {
    for (SceneObject* o = &collider.object(); o != nullptr; o = o->parent())
        for (const auto& component : o->components())
            if (auto* body = dynamic_cast<Body*>(component.get()); body != nullptr && body->system_ == this)
                return body;
    return nullptr;
}

bool PhysicsSystem::chainChanged(const Collider& collider) const {
    const SceneObject* o = &collider.object();
    for (const SceneObject* expected : collider.chain_) {
        if (o != expected) return true;
        o = o->parent();
    }
    return collider.body_ != nullptr ? o != &collider.body_->object() : o != nullptr;
}

bool PhysicsSystem::wantsCollider(const Collider& collider) const {
    return collider.enabled() && liveAndActive(collider.object()) && collider.hasShape();
}

void PhysicsSystem::attach(Collider& collider, Body* body) {
    collider.chain_.clear();
    for (SceneObject* o = &collider.object(); o != nullptr && (body == nullptr || o != &body->object());
         o = o->parent())
        collider.chain_.push_back(o);
    const bool sameOwner = body != nullptr ? body == collider.body_ : collider.lone_ != nullptr;
    if (sameOwner) return;

    if (collider.body_ != nullptr && collider.body_->actor_ != nullptr) {
        eraseValue(collider.body_->actor_->members, &collider);
        collider.body_->actor_->dirty = true;
    }
    if (collider.actor_ != nullptr) rootOf(collider.actor_)->dirty = true;
    if (collider.lone_ != nullptr) releaseActor(collider.lone_);
    collider.actor_ = nullptr;
    collider.body_ = body;
    if (body != nullptr) {
        body->actor_->members.push_back(&collider);
        body->actor_->dirty = true;
        return;
    }
    PhysicsActor& lone = newActor();
    lone.lone = &collider;
    lone.object = &collider.object();
    lone.members.push_back(&collider);
    collider.lone_ = &lone;
    applyMotion(lone);
}

void PhysicsSystem::syncColliders() {
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        if (c == nullptr) continue;
        const bool unattached = c->body_ == nullptr && c->lone_ == nullptr;
        if (unattached || topologyChanged_ || chainChanged(*c)) attach(*c, findBody(*c));
        const bool wanted = wantsCollider(*c);
        if (wanted == c->wanted_) continue;
        c->wanted_ = wanted;
        PhysicsActor* owner = c->body_ != nullptr ? c->body_->actor_ : c->lone_;
        if (owner != nullptr) owner->dirty = true;
        if (!wanted) endOverlaps(*c);
    }
    topologyChanged_ = false;
}

bool PhysicsSystem::childrenChanged(const PhysicsActor& actor, bool moved) const {
    for (std::size_t i = 0; i < actor.children.size(); ++i) {
        const Collider* c = actor.children[i];
        if (c == nullptr || c->revision_ != actor.childRevision[i] ||
            c->object().layer() != actor.childLayer[i])
            return true;
        if (!unchanged(actor.childChains[i], &c->object(), actor.object)) return true;
        // A moved actor may have been scaled too (a model tweened to nothing).
        if (moved && c->object().transform().lossyScale() != actor.childScale[i]) return true;
    }
    return false;
}

void PhysicsSystem::syncActors() {
    for (std::size_t i = 0; i < actors_.size(); ++i) {
        PhysicsActor& actor = *actors_[i];
        if (actor.owner != nullptr) {
            // Put in the world by its owner's rebuild; here it only rides along.
            if (actor.inWorld) followOwner(actor);
            continue;
        }
        bool wanted = false;
        if (actor.body != nullptr) {
            wanted = liveAndActive(actor.body->object());
            actor.body->wanted_ = wanted;
        } else {
            wanted = actor.lone != nullptr && actor.lone->wanted_;
        }
        if (!wanted) {
            removeFromWorld(actor);
            continue;
        }
        const bool moved = !unchanged(actor.chain, actor.object, nullptr);
        const bool dynamic = actor.body != nullptr && !actor.body->isKinematic_;
        if (!actor.inWorld || dynamic != actor.dynamic || childrenChanged(actor, moved) ||
            (actor.proxy != nullptr && childrenChanged(*actor.proxy, moved)))
            actor.dirty = true;
        if (actor.dirty) {
            rebuild(actor, actor.object->transform().localToWorld());
        } else if (moved) {
            move(actor, actor.object->transform().localToWorld());
        } else {
            actor.previous = actor.rigid->getWorldTransform();
        }
        if (actor.body != nullptr) applyPending(actor);
    }
}

void PhysicsSystem::move(PhysicsActor& actor, const Mat4& world) {
    const btTransform pose = poseOf(*actor.object, world);
    btRigidBody& rigid = *actor.rigid;
    if (actor.dynamic) {
        // Code placed a simulated body (a pooled bullet at the muzzle): a jump, not a motion.
        rigid.setWorldTransform(pose);
        rigid.setInterpolationWorldTransform(pose);
        rigid.activate(true);
        actor.previous = pose;
    } else {
        // Bullet derives a kinematic body's velocity from this move over the step.
        actor.previous = rigid.getWorldTransform();
        rigid.setWorldTransform(pose);
        rigid.activate(true);
    }
    record(actor.chain, actor.object, nullptr);
}

void PhysicsSystem::applyPending(PhysicsActor& actor) {
    Body& body = *actor.body;
    btRigidBody& rigid = *actor.rigid;
    if (actor.inWorld && actor.dynamic) {
        const Vec3 zero(0.0f);
        if (body.pendingForce_ != zero) rigid.applyCentralForce(toBullet(body.pendingForce_));
        if (body.pendingTorque_ != zero) rigid.applyTorque(toBullet(body.pendingTorque_));
        if (body.pendingAngularImpulse_ != zero)
            rigid.applyTorqueImpulse(toBullet(body.pendingAngularImpulse_));
        if (body.pendingForce_ != zero || body.pendingTorque_ != zero || body.pendingAngularImpulse_ != zero)
            rigid.activate(true);
        body.pendingAngularImpulse_ = zero;
    }
    body.pendingForce_ = body.pendingTorque_ = Vec3(0.0f);
}

bool PhysicsSystem::shapesFit(const PhysicsActor& actor) const {
    std::size_t child = 0;
    for (const Collider* c : membersOf(actor)) {
        if (!c->wanted_ || !takes(actor, *c)) continue;
        if (child >= actor.children.size() || actor.children[child] != c ||
            c->revision_ != actor.childRevision[child] || c->object().layer() != actor.childLayer[child] ||
            !unchanged(actor.childChains[child], &c->object(), actor.object) ||
            c->object().transform().lossyScale() != actor.childScale[child])
            return false;
        ++child;
    }
    return child == actor.children.size();
}

void PhysicsSystem::rebuildShapes(PhysicsActor& actor) {
    btCompoundShape& compound = *actor.compound;
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    actor.shapes.clear();
    actor.children.clear();
    actor.childScale.clear();
    actor.childRevision.clear();
    actor.childLayer.clear();
    for (Collider* member : membersOf(actor))
        if (member->actor_ == &actor) member->actor_ = nullptr;

    const Vec3 actorScale = actor.object->transform().lossyScale();
    for (Collider* c : membersOf(actor)) {
        if (!c->wanted_ || !takes(actor, *c)) continue;
        const Vec3 scale = c->object().transform().lossyScale();
        std::unique_ptr<btCollisionShape> shape = c->makeShape(scale);
        if (!shape) continue;
        const Relative relative = relativeTo(c->object(), *actor.object);
        const Vec3 origin =
            actorScale * Vec3(relative.matrix[3]) + relative.rotation * (scale * c->shapeCenter());
        compound.addChildShape(btTransform(toBullet(relative.rotation), toBullet(origin)), shape.get());
        const std::size_t index = actor.children.size();
        c->actor_ = &actor;
        c->child_ = static_cast<int>(index);
        actor.children.push_back(c);
        // The inner lists keep their room from earlier builds.
        if (actor.childChains.size() <= index) actor.childChains.emplace_back();
        record(actor.childChains[index], &c->object(), actor.object);
        actor.childScale.push_back(scale);
        actor.childRevision.push_back(c->revision_);
        actor.childLayer.push_back(c->object().layer());
        actor.shapes.push_back(std::move(shape));
    }
}

void PhysicsSystem::settle(PhysicsActor& actor) {
    int group = 0;
    int mask = 0;
    float extent = std::numeric_limits<float>::max();
    actor.hasTrigger = actor.hasSolid = false;
    for (std::size_t i = 0; i < actor.children.size(); ++i) {
        const Collider& c = *actor.children[i];
        btVector3 lo;
        btVector3 hi;
        actor.shapes[i]->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        extent = std::min(extent, std::min(half.x(), std::min(half.y(), half.z())));
        const int layer = actor.childLayer[i];
        group |= layerBit(layer);
        mask |= static_cast<int>(layers_.maskOf(layer).bits);
        (c.isTrigger() ? actor.hasTrigger : actor.hasSolid) = true;
    }
    if (actor.children.empty()) {
        const int layer = actor.object->layer();
        group = layerBit(layer);
        mask = static_cast<int>(layers_.maskOf(layer).bits);
        extent = 0.0f;
    }
    actor.group = group;
    actor.mask = mask;
    actor.sweepExtent = extent;
    actor.dynamic = actor.body != nullptr && !actor.body->isKinematic_;
    actor.depth = depthOf(*actor.object);
    // A lone shape at the object's origin (a bullet, a limb) goes in as itself: compounds cost
    // Bullet an allocation for every pair they start.
    btCollisionShape* shape = actor.compound.get();
    if (actor.children.empty()) {
        shape = &bullet_->empty;
    } else if (actor.children.size() == 1 &&
               actor.compound->getChildTransform(0) == btTransform::getIdentity()) {
        shape = actor.shapes.front().get();
    }
    actor.rigid->setCollisionShape(shape);
    applyMotion(actor);
}

void PhysicsSystem::rebuild(PhysicsActor& actor, const Mat4& world) {
    const bool wasInWorld = actor.inWorld;
    const btTransform before = actor.rigid->getWorldTransform();
    removeFromWorld(actor);
    bool triggers = false;
    bool solids = false;
    for (const Collider* c : actor.members)
        if (c->wanted_) (c->isTrigger() ? triggers : solids) = true;
    actor.part = actor.body != nullptr && triggers && solids ? 1 : 0;
    // A pooled bullet coming back keeps its shape.
    if (!shapesFit(actor)) rebuildShapes(actor);
    settle(actor);

    btRigidBody& rigid = *actor.rigid;
    const btTransform pose = poseOf(*actor.object, world);
    rigid.setWorldTransform(pose);
    // A kinematic body rebuilt while moving (the rig resized) keeps its velocity.
    rigid.setInterpolationWorldTransform(wasInWorld && !actor.dynamic ? before : pose);
    actor.previous = wasInWorld && !actor.dynamic ? before : pose;
    record(actor.chain, actor.object, nullptr);
    bullet_->world.addRigidBody(&rigid, actor.group, actor.mask);
    actor.inWorld = true;
    actor.dirty = false;
    orderChanged_ = true;
    rebuildProxy(actor);
}

void PhysicsSystem::rebuildProxy(PhysicsActor& owner) {
    if (owner.part != 1) {
        if (owner.proxy != nullptr) {
            owner.proxy->part = 2;
            if (!owner.proxy->children.empty()) rebuildShapes(*owner.proxy);
        }
        return;
    }
    if (owner.proxy == nullptr) {
        PhysicsActor& proxy = newActor();
        proxy.owner = &owner;
        proxy.object = owner.object;
        owner.proxy = &proxy;
    }
    PhysicsActor& proxy = *owner.proxy;
    proxy.part = 2;
    if (!shapesFit(proxy)) rebuildShapes(proxy);
    settle(proxy);
    const btTransform& pose = owner.rigid->getWorldTransform();
    proxy.rigid->setWorldTransform(pose);
    proxy.rigid->setInterpolationWorldTransform(pose);
    proxy.previous = pose;
    bullet_->world.addRigidBody(proxy.rigid.get(), proxy.group, proxy.mask);
    proxy.inWorld = true;
    proxy.dirty = false;
}

void PhysicsSystem::followOwner(PhysicsActor& proxy) {
    const btTransform& pose = proxy.owner->rigid->getWorldTransform();
    proxy.previous = proxy.rigid->getWorldTransform();
    if (pose == proxy.previous) return;
    proxy.rigid->setWorldTransform(pose);
    proxy.rigid->activate(true);
}

void PhysicsSystem::applyMotion(PhysicsActor& actor) const {
    btRigidBody& rigid = *actor.rigid;
    int flags = rigid.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!actor.hasSolid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const Body* body = actor.body;
    if (body == nullptr || body->isKinematic_) {
        rigid.setMassProps(0.0f, btVector3(0, 0, 0));
        // The world inertia is only derived here; left stale from a dynamic past, contacts
        // would turn the held body instead of pushing what touches it.
        rigid.updateInertiaTensor();
        rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.setGravity(btVector3(0, 0, 0));
        // Bullet lets a kinematic body that stood still for a while sleep, which spares the
        // pairs of resting things; every move wakes it.
        if (rigid.getActivationState() == DISABLE_DEACTIVATION) rigid.forceActivationState(ACTIVE_TAG);
        rigid.activate(true);
        rigid.setCcdMotionThreshold(0.0f);
        return;
    }
    const float mass = std::max(body->mass_, kLightest);
    btVector3 inertia(0, 0, 0);
    if (!actor.children.empty()) {
        rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
    } else {
        inertia = btVector3(1, 1, 1) * (0.1f * mass);
    }
    rigid.setMassProps(mass, inertia);
    rigid.setCollisionFlags(flags);
    rigid.setGravity(body->useGravity_ ? toBullet(gravity_) : btVector3(0, 0, 0));
    rigid.setDamping(std::clamp(body->drag_, 0.0f, 1.0f), std::clamp(body->angularDrag_, 0.0f, 1.0f));
    rigid.updateInertiaTensor();
    // Solid bodies that move farther than their half thickness in a step sweep their motion.
    if (actor.hasSolid && actor.sweepExtent > 0.0f) {
        rigid.setCcdMotionThreshold(actor.sweepExtent);
        rigid.setCcdSweptSphereRadius(actor.sweepExtent * 0.9f);
    } else {
        rigid.setCcdMotionThreshold(0.0f);
    }
    if (rigid.getActivationState() == DISABLE_DEACTIVATION) rigid.forceActivationState(ACTIVE_TAG);
    rigid.activate(true);
}

void PhysicsSystem::removeFromWorld(PhysicsActor& actor) {
    if (actor.proxy != nullptr) removeFromWorld(*actor.proxy);
    if (!actor.inWorld) return;
    detachJoints(actor);
    bullet_->world.removeRigidBody(actor.rigid.get());
    actor.inWorld = false;
    orderChanged_ = true;
}

// ---- Joints ------------------------------------------------------------------------------------

void PhysicsSystem::removeJoint(ConeTwistJoint& joint) {
    if (!joint.inWorld_) return;
    bullet_->world.removeConstraint(joint.constraint_.get());
    joint.inWorld_ = false;
}

void PhysicsSystem::detachJoints(const PhysicsActor& actor) {
    for (ConeTwistJoint* joint : joints_) {
        if (joint == nullptr || !joint->inWorld_) continue;
        const bool touches = (joint->builtFor_ != nullptr && joint->builtFor_->actor_ == &actor) ||
                             (joint->builtWith_ != nullptr && joint->builtWith_->actor_ == &actor);
        if (touches) removeJoint(*joint);
    }
}

void PhysicsSystem::buildJoint(ConeTwistJoint& joint, Body& own, Body* other) {
    removeJoint(joint);
    btRigidBody& a = *own.actor_->rigid;
    const Vec3 scale = own.object().transform().lossyScale();
    const Vec3 axis = glm::length(joint.axis) > 0.0f ? glm::normalize(joint.axis) : Vec3(1.0f, 0.0f, 0.0f);
    // Bullet twists about the frame's x axis.
    const btTransform frameA(shortestArcQuat(btVector3(1, 0, 0), toBullet(axis)),
                             toBullet(joint.anchor * scale));
    if (other != nullptr) {
        btRigidBody& b = *other->actor_->rigid;
        const btTransform frameB = b.getWorldTransform().inverse() * a.getWorldTransform() * frameA;
        joint.constraint_ = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
    } else {
        joint.constraint_ = std::make_unique<btConeTwistConstraint>(a, frameA);
    }
    const float swing = glm::radians(std::max(joint.swingLimit, 0.0f));
    // Bullet's defaults let a thrown limb swing well past its limit and pull the shared point
    // apart; firmer corrections keep ragdolls together.
    joint.constraint_->setLimit(swing, swing, glm::radians(std::max(joint.twistLimit, 0.0f)), 1.0f, 0.9f,
                                1.0f);
    for (int linear = 0; linear < 3; ++linear) joint.constraint_->setParam(BT_CONSTRAINT_ERP, 0.8f, linear);
    joint.builtFor_ = &own;
    joint.builtWith_ = other;
}

void PhysicsSystem::syncJoints() {
    const auto inWorld = [this](const Body* b) {
        return b->system_ == this && b->actor_ != nullptr && b->actor_->inWorld;
    };
    for (ConeTwistJoint* joint : joints_) {
        if (joint == nullptr) continue;
        Body* own = joint->builtFor_ != nullptr ? joint->builtFor_ : joint->object().getComponent<Body>();
        Body* other = joint->connectedBody;
        const bool ready = !joint->lost_ && joint->isActiveAndEnabled() && own != nullptr && own != other &&
                           inWorld(own) && (other == nullptr || inWorld(other));
        if (!ready) {
            removeJoint(*joint);
            continue;
        }
        // Built as soon as both bodies are there, so the rest pose is the authored one.
        if (!joint->constraint_ || joint->builtFor_ != own || joint->builtWith_ != other)
            buildJoint(*joint, *own, other);
        // Between held limbs there is nothing to solve; the joint acts once a limb is let go.
        const bool acts = own->actor_->dynamic || (other != nullptr && other->actor_->dynamic);
        if (acts && !joint->inWorld_) {
            bullet_->world.addConstraint(joint->constraint_.get(), true);
            joint->inWorld_ = true;
        } else if (!acts) {
            removeJoint(*joint);
        }
    }
}

// ---- After the simulation ----------------------------------------------------------------------

void PhysicsSystem::writeBack() {
    if (orderChanged_) {
        dynamicOrder_.clear();
        for (const auto& actor : actors_)
            if (actor->inWorld && actor->dynamic) dynamicOrder_.push_back(actor.get());
        // Parents first: writing a parent's pose moves its children, which then write their own.
        // (std::sort, not stable_sort: that one borrows a buffer from the heap.)
        std::sort(dynamicOrder_.begin(), dynamicOrder_.end(),
                  [](const PhysicsActor* a, const PhysicsActor* b) {
                      return a->depth != b->depth ? a->depth < b->depth : a->order < b->order;
                  });
        orderChanged_ = false;
    }
    for (PhysicsActor* actor : dynamicOrder_) {
        if (!actor->rigid->isActive()) continue;
        const btTransform& pose = actor->rigid->getWorldTransform();
        Transform& transform = actor->object->transform();
        transform.setPosition(fromBullet(pose.getOrigin()));
        transform.setRotation(fromBullet(pose.getRotation()));
        record(actor->chain, actor->object, nullptr);
    }
}

PhysicsActor* PhysicsSystem::actorOf(const btCollisionObject* object) {
    return object != nullptr ? static_cast<PhysicsActor*>(object->getUserPointer()) : nullptr;
}

Collider* PhysicsSystem::childCollider(const PhysicsActor& actor, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < actor.children.size())
        return actor.children[static_cast<std::size_t>(index)];
    return actor.children.size() == 1 ? actor.children.front() : nullptr;
}

bool PhysicsSystem::ignores(const PhysicsActor& a, const PhysicsActor& b) const {
    if (a.owner == &b || b.owner == &a) return true;
    if (bodyOf(a) == nullptr || bodyOf(b) == nullptr) return false;
    const PhysicsActor& deep = a.depth >= b.depth ? a : b;
    const PhysicsActor& shallow = a.depth >= b.depth ? b : a;
    const SceneObject* o = deep.object;
    for (int i = deep.depth; i > shallow.depth && o != nullptr; --i) o = o->parent();
    return o == shallow.object;
}

void PhysicsSystem::addPair(Collider& a, Collider& b) {
    if (&a == &b) return;
    Collider* first = a.id_ < b.id_ ? &a : &b;
    Collider* second = a.id_ < b.id_ ? &b : &a;
    current_.push_back(Pair{(static_cast<std::uint64_t>(first->id_) << 32) | second->id_, first, second});
}

void PhysicsSystem::collectOverlaps() {
    current_.clear();
    btDispatcher& dispatcher = bullet_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        const PhysicsActor* a = actorOf(manifold->getBody0());
        const PhysicsActor* b = actorOf(manifold->getBody1());
        if (a == nullptr || b == nullptr || !(a->hasTrigger || b->hasTrigger)) continue;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Bullet keeps points a little apart too; only touching counts.
            if (point.getDistance() > 0.0f) continue;
            Collider* ca = childCollider(*a, point.m_index0);
            Collider* cb = childCollider(*b, point.m_index1);
            if (ca == nullptr || cb == nullptr || !(ca->isTrigger() || cb->isTrigger())) continue;
            if (!ca->isActiveAndEnabled() || !cb->isActiveAndEnabled()) continue;
            if (!layers_.meets(ca->object().layer(), cb->object().layer())) continue;
            addPair(*ca, *cb);
        }
    }
    for (const auto& actor : actors_)
        if (actor->inWorld && actor->sweepExtent > 0.0f) sweep(*actor);
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
}

void PhysicsSystem::sweep(PhysicsActor& actor) {
    const btTransform& from = actor.previous;
    const btTransform& to = actor.rigid->getWorldTransform();
    if ((to.getOrigin() - from.getOrigin()).length() <= actor.sweepExtent) return;
    for (std::size_t i = 0; i < actor.children.size(); ++i) {
        Collider* c = actor.children[i];
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        const auto* shape = static_cast<const btConvexShape*>(actor.shapes[i].get());
        const btTransform& local = actor.compound->getChildTransform(static_cast<int>(i));
        SweepCallback callback(*this, actor, *c, c->object().layer());
        bullet_->world.convexSweepTest(shape, from * local, to * local, callback);
    }
}

void PhysicsSystem::endOverlaps(const Collider& collider) {
    previous_.erase(
        std::remove_if(previous_.begin(), previous_.end(),
                       [&collider](const Pair& p) { return p.a == &collider || p.b == &collider; }),
        previous_.end());
    for (Pair& p : enters_) {
        if (p.a == &collider || p.b == &collider) p.a = p.b = nullptr;
    }
}

void PhysicsSystem::dispatchEnters() {
    enters_.clear();
    std::set_difference(current_.begin(), current_.end(), previous_.begin(), previous_.end(),
                        std::back_inserter(enters_));
    previous_.swap(current_);
    dispatching_ = true;
    // Callbacks may disable colliders, deactivate or destroy objects, add bodies: each delivery
    // looks again at what is left.
    for (std::size_t i = 0; i < enters_.size(); ++i) {
        const auto stillMeet = [this, i] {
            const Pair& p = enters_[i];
            return p.a != nullptr && p.b != nullptr && p.a->isActiveAndEnabled() && p.b->isActiveAndEnabled();
        };
        if (!stillMeet()) continue;
        deliver(i, enters_[i].a->object(), *enters_[i].b);
        if (!stillMeet()) continue;
        deliver(i, enters_[i].b->object(), *enters_[i].a);
        ++entersDelivered_;
    }
    dispatching_ = false;
}

void PhysicsSystem::deliver(std::size_t enter, SceneObject& object, Collider& other) {
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component& component = *object.components()[i];
        if (component.isActiveAndEnabled()) component.triggerEnter(other);
        // An immediate destroy (a scene cleared from a callback) took the other collider away.
        if (enters_[enter].a == nullptr) return;
    }
}

// ---- Queries -----------------------------------------------------------------------------------

std::optional<RayHit> PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                             LayerMask mask) const {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) return std::nullopt;
    // An endless ray still needs an end point.
    const float reach = std::min(maxDistance, 1e6f);
    const Vec3 to = origin + direction / length * reach;
    RayCallback callback(toBullet(origin), toBullet(to), mask);
    bullet_->world.rayTest(toBullet(origin), toBullet(to), callback);
    if (!callback.hasHit() || callback.collider == nullptr) return std::nullopt;
    RayHit hit;
    hit.collider = callback.collider;
    hit.point = fromBullet(callback.m_hitPointWorld);
    hit.normal = fromBullet(callback.m_hitNormalWorld);
    hit.distance = callback.m_closestHitFraction * reach;
    return hit;
}

}  // namespace ys
