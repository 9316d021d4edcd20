/*
 * Keeps the Bullet world in step with the scene objects. Before a step, syncColliders gives each
 * registered collider to the nearest body or to a lone actor, and syncActors then rebuilds, moves
 * or removes the actors; after the step, writeBack copies simulated poses to the transforms.
 * syncColliders has to run first, because syncActors relies on the wanted_ flags and member lists
 * it sets. Changes in between mostly just set dirty or topologyChanged_, and rigid bodies leave
 * Bullet through removeFromWorld, which takes their joints off first.
 */
#include "platform/physics/PhysicsSync.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/physics/Body.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/JointSet.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/TriggerPairs.h"

namespace ys {

namespace {

// Bullet takes a mass of 0 for an immovable body, so a simulated one with zero or negative mass
// gets this instead.
constexpr float kLightestMass = 1e-4f;

/// Where an object stands, without its scale: Bullet bodies are rigid.
btTransform poseOf(const SceneObject& object, const Mat4& world) {
    // Column 3 of a glm matrix is its translation, so `world` has to be this object's own
    // localToWorld.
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
    // Each parent is multiplied on the left: for actor > A > B the result is A * B. The actor's
    // own matrix is left out, and a collider on the actor's object itself gives the identity.
    for (const SceneObject* o = &object; o != nullptr && o != &actorObject; o = o->parent()) {
        r.matrix = o->transform().localMatrix() * r.matrix;
        r.rotation = o->transform().localRotation() * r.rotation;
    }
    return r;
}

// A root has depth 0, its child 1. writeBack puts parents before children by it, and
// PhysicsActor::ignores climbs by it.
int depthOf(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* o = object.parent(); o != nullptr; o = o->parent()) ++depth;
    return depth;
}

/// Whether an actor's compound takes this collider (see PhysicsActor::part).
bool takes(const PhysicsActor& actor, const Collider& c) {
    return actor.part == PhysicsActor::Part::All ||
           (actor.part == PhysicsActor::Part::Triggers) == c.isTrigger();
}

// A proxy has no members of its own; it draws on its owner's list and picks out the triggers
// through takes.
const std::vector<Collider*>& membersOf(const PhysicsActor& actor) {
    return actor.owner != nullptr ? actor.owner->members : actor.members;
}

/// The actor whose rebuild settles this one's shapes.
PhysicsActor* rootOf(PhysicsActor* actor) {
    return actor != nullptr && actor->owner != nullptr ? actor->owner : actor;
}

bool liveAndActive(const SceneObject& object) {
    return object.isLive() && !object.isBeingDestroyed() && object.activeInHierarchy();
}

}  // namespace

PhysicsSync::PhysicsSync(PhysicsSystem& system, BulletWorld& bullet, JointSet& joints, TriggerPairs& pairs)
    : system_(&system), bullet_(&bullet), joints_(&joints), pairs_(&pairs) {
    colliders_.reserve(256);
    bodies_.reserve(256);
    actors_.reserve(256);
    dynamicOrder_.reserve(128);
}

int PhysicsSync::objectsInWorld() const {
    return static_cast<int>(
        std::count_if(actors_.begin(), actors_.end(), [](const auto& actor) { return actor->inWorld; }));
}

void PhysicsSync::applyMotionToAll() {
    for (auto& actor : actors_) applyMotion(*actor);
}

void PhysicsSync::markAllDirty() {
    // Nothing is rebuilt yet; the next syncActors does that for wanted actors, and settle then
    // reads the layer masks anew.
    for (auto& actor : actors_) actor->dirty = true;
}

void PhysicsSync::releaseAll() {
    // Bullet holds plain pointers to the rigid bodies, so they leave its world before
    // actors_.clear() destroys them.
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

// ---- Registration ------------------------------------------------------------------------------

PhysicsActor& PhysicsSync::newActor() {
    auto actor = std::make_unique<PhysicsActor>();
    actor->order = nextActorOrder_++;
    actor->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &bullet_->empty);
    actor->rigid = std::make_unique<btRigidBody>(info);
    // PhysicsActor::of finds the actor through this pointer. It stays valid while actors_ grows,
    // since the vector holds unique_ptrs.
    actor->rigid->setUserPointer(actor.get());
    // Bullet multiplies the two frictions of a contact: 0.8 each gives about the 0.6 of
    // familiar engines, so tumbling enemies and cut halves come to rest on the track.
    actor->rigid->setFriction(0.8f);
    actors_.push_back(std::move(actor));
    return *actors_.back();
}

// Only registers the collider: its owner is looked up in the next syncColliders, which sees that
// neither body_ nor lone_ is set.
void PhysicsSync::add(Collider& collider) {
    collider.system_ = system_;
    collider.id_ = nextColliderId_++;
    colliders_.push_back(&collider);
}

void PhysicsSync::add(Body& body) {
    body.system_ = system_;
    PhysicsActor& actor = newActor();
    actor.body = &body;
    actor.object = &body.object();
    body.actor_ = &actor;
    bodies_.push_back(&body);
    applyMotion(actor);
    // Colliders at and below the body now belong to it.
    topologyChanged_ = true;
}

// Cuts the links to the collider in its body's member list, in the actor's child slots and in its
// lone actor. Its place in colliders_ becomes null instead of being erased, so indices stay valid
// until compact.
void PhysicsSync::forget(Collider& collider) {
    if (collider.body_ != nullptr && collider.body_->actor_ != nullptr) {
        std::erase(collider.body_->actor_->members, &collider);
        collider.body_->actor_->dirty = true;
    }
    if (collider.actor_ != nullptr) {
        // The compound still holds the shape until its actor is rebuilt; nothing may map to it.
        for (Collider*& child : collider.actor_->children)
            if (child == &collider) child = nullptr;
        // For a trigger in a proxy the owner gets the mark, because syncActors doesn't rebuild a
        // proxy on its own.
        rootOf(collider.actor_)->dirty = true;
    }
    if (collider.lone_ != nullptr) releaseActor(collider.lone_);
    std::replace(colliders_.begin(), colliders_.end(), &collider, static_cast<Collider*>(nullptr));
    collider.system_ = nullptr;
    collider.body_ = nullptr;
    collider.lone_ = collider.actor_ = nullptr;
}

// The colliders outlive their body: with body_ cleared they count as unattached, and the next
// syncColliders gives them to a body farther up or to lone actors.
void PhysicsSync::forget(Body& body) {
    PhysicsActor* actor = body.actor_;
    for (Collider* member : actor->members) {
        member->body_ = nullptr;
        if (member->actor_ == actor) member->actor_ = nullptr;
        member->chain_.clear();
    }
    // Has to come before actor_ is cleared, because JointSet::detach recognises this actor's
    // joints through the body's actor_.
    releaseActor(actor);
    body.actor_ = nullptr;
    std::replace(bodies_.begin(), bodies_.end(), &body, static_cast<Body*>(nullptr));
    topologyChanged_ = true;
    body.system_ = nullptr;
}

void PhysicsSync::releaseActor(PhysicsActor* actor) {
    if (actor == nullptr) return;
    // The proxy goes first. It has no members, so the triggers' links to it are cut here through
    // the owner's list before the recursive call destroys it.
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
    // The list is built anew only in writeBack, so a dangling pointer would stay in it until then.
    std::erase(dynamicOrder_, actor);
    auto it =
        std::find_if(actors_.begin(), actors_.end(), [actor](const auto& a) { return a.get() == actor; });
    if (it != actors_.end()) actors_.erase(it);
}

void PhysicsSync::compact() {
    std::erase(colliders_, static_cast<Collider*>(nullptr));
    std::erase(bodies_, static_cast<Body*>(nullptr));
}

// A lone actor leaves Bullet at once, while a body's compound keeps the child until the rebuild
// that the dirty mark brings.
void PhysicsSync::deactivate(Collider& collider) {
    collider.wanted_ = false;
    if (collider.lone_ != nullptr) removeFromWorld(*collider.lone_);
    if (collider.actor_ != nullptr) rootOf(collider.actor_)->dirty = true;
}

// The actor keeps its shapes, so shapesFit can spare building them again when the body comes back.
void PhysicsSync::deactivate(Body& body) {
    body.wanted_ = false;
    removeFromWorld(*body.actor_);
}

// ---- Taking over what code changed ---------------------------------------------------------------

Body* PhysicsSync::findBody(const Collider& collider) const {
    // The nearest body wins, starting with the collider's own object. Bodies that don't belong to
    // this system are passed over, which includes one that forget has let go.
    for (SceneObject* o = &collider.object(); o != nullptr; o = o->parent())
        for (const auto& component : o->components())
            if (auto* body = dynamic_cast<Body*>(component.get());
                body != nullptr && body->system_ == system_)
                return body;
    return nullptr;
}

// Compares the recorded path with the parents as they are now. The climb must end at the body's
// object, or past the root for a lone collider, so a re-parented ancestor shows up too.
bool PhysicsSync::chainChanged(const Collider& collider) const {
    const SceneObject* o = &collider.object();
    for (const SceneObject* expected : collider.chain_) {
        if (o != expected) return true;
        o = o->parent();
    }
    return collider.body_ != nullptr ? o != &collider.body_->object() : o != nullptr;
}

bool PhysicsSync::wantsCollider(const Collider& collider) const {
    return collider.enabled() && liveAndActive(collider.object()) && collider.hasShape();
}

// Hands the collider to `body`, or to a lone actor when that is null. The path is recorded even if
// the owner stays the same, since chainChanged would otherwise report the same change on every
// pass.
void PhysicsSync::attach(Collider& collider, Body* body) {
    collider.chain_.clear();
    for (SceneObject* o = &collider.object(); o != nullptr && (body == nullptr || o != &body->object());
         o = o->parent())
        collider.chain_.push_back(o);
    const bool sameOwner = body != nullptr ? body == collider.body_ : collider.lone_ != nullptr;
    if (sameOwner) return;

    // The old owner's compound holds the shape until it is rebuilt, hence the dirty marks here and
    // below.
    if (collider.body_ != nullptr && collider.body_->actor_ != nullptr) {
        std::erase(collider.body_->actor_->members, &collider);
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
    // The actor follows the collider's own object and has no body, which makes applyMotion keep it
    // kinematic.
    PhysicsActor& lone = newActor();
    lone.lone = &collider;
    lone.object = &collider.object();
    lone.members.push_back(&collider);
    collider.lone_ = &lone;
    applyMotion(lone);
}

void PhysicsSync::syncColliders() {
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        if (c == nullptr) continue;
        const bool unattached = c->body_ == nullptr && c->lone_ == nullptr;
        // A body that came or went can change the owner of a collider whose own path is the same,
        // so topologyChanged_ forces the search for all of them. Otherwise the climb in findBody
        // runs only where it is needed.
        if (unattached || topologyChanged_ || chainChanged(*c)) attach(*c, findBody(*c));
        const bool wanted = wantsCollider(*c);
        if (wanted == c->wanted_) continue;
        c->wanted_ = wanted;
        PhysicsActor* owner = c->body_ != nullptr ? c->body_->actor_ : c->lone_;
        if (owner != nullptr) owner->dirty = true;
        if (!wanted) pairs_->end(*c);
    }
    topologyChanged_ = false;
}

bool PhysicsSync::childrenChanged(const PhysicsActor& actor, bool moved) const {
    for (std::size_t i = 0; i < actor.children.size(); ++i) {
        const Collider* c = actor.children[i];
        // The null test comes first because forget empties the slots of a collider that is gone.
        if (c == nullptr || c->revision_ != actor.childRevision[i] ||
            c->object().layer() != actor.childLayer[i])
            return true;
        if (!chainUnchanged(actor.childChains[i], &c->object(), actor.object)) return true;
        // A moved actor may have been scaled too (a model tweened to nothing).
        if (moved && c->object().transform().lossyScale() != actor.childScale[i]) return true;
    }
    return false;
}

void PhysicsSync::syncActors() {
    // Runs by index because a rebuild may append a proxy to actors_. The reference below survives
    // that, as only the pointers in the vector move.
    for (std::size_t i = 0; i < actors_.size(); ++i) {
        PhysicsActor& actor = *actors_[i];
        if (actor.owner != nullptr) {
            // Put in the world by its owner's rebuild; here it only rides along.
            if (actor.inWorld) followOwner(actor);
            continue;
        }
        bool wanted = false;
        if (actor.body != nullptr) {
            // For a body only its object's state counts. Its colliders may all be off, and settle
            // then gives it the empty shape.
            wanted = liveAndActive(actor.body->object());
            actor.body->wanted_ = wanted;
        } else {
            wanted = actor.lone != nullptr && actor.lone->wanted_;
        }
        if (!wanted) {
            removeFromWorld(actor);
            continue;
        }
        // writeBack records the chain after its own writes, so the simulation's motion doesn't
        // show up here as a move by code.
        const bool moved = !chainUnchanged(actor.chain, actor.object, nullptr);
        const bool dynamic = actor.body != nullptr && !actor.body->isKinematic_;
        // actor.dynamic holds the state of the last rebuild, so a switched isKinematic_ shows up
        // as a difference.
        if (!actor.inWorld || dynamic != actor.dynamic || childrenChanged(actor, moved) ||
            (actor.proxy != nullptr && childrenChanged(*actor.proxy, moved)))
            actor.dirty = true;
        if (actor.dirty) {
            rebuild(actor, actor.object->transform().localToWorld());
        } else if (moved) {
            move(actor, actor.object->transform().localToWorld());
        } else {
            // The step starts where Bullet has the body now; without this a swept test would begin
            // at an older pose.
            actor.previous = actor.rigid->getWorldTransform();
        }
        if (actor.body != nullptr) applyPending(actor);
    }
}

void PhysicsSync::move(PhysicsActor& actor, const Mat4& world) {
    ++movesPushed_;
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
    // Marks the move as taken over; otherwise the next syncActors would see it again.
    recordChain(actor.chain, actor.object, nullptr);
}

void PhysicsSync::applyPending(PhysicsActor& actor) {
    Body& body = *actor.body;
    btRigidBody& rigid = *actor.rigid;
    if (actor.inWorld && actor.dynamic) {
        const Vec3 zero(0.0f);
        if (body.pendingForce_ != zero) rigid.applyCentralForce(toBullet(body.pendingForce_));
        if (body.pendingTorque_ != zero) rigid.applyTorque(toBullet(body.pendingTorque_));
        if (body.pendingAngularImpulse_ != zero)
            rigid.applyTorqueImpulse(toBullet(body.pendingAngularImpulse_));
        // A sleeping body would not respond, so it is woken, but only when something is pending:
        // waking it at every pass would keep it from coming to rest.
        if (body.pendingForce_ != zero || body.pendingTorque_ != zero || body.pendingAngularImpulse_ != zero)
            rigid.activate(true);
        body.pendingAngularImpulse_ = zero;
    }
    // Forces and torques last for one pass, applied or not. The angular impulse is cleared only
    // once applied, so it waits while the body is held.
    body.pendingForce_ = body.pendingTorque_ = Vec3(0.0f);
}

// Walks the members that would be taken now alongside the children that exist; any difference, in
// order or number too, means a new build. With children A and B and B switched off, `child` ends
// at 1 against 2 and the shapes don't fit.
bool PhysicsSync::shapesFit(const PhysicsActor& actor) const {
    std::size_t child = 0;
    for (const Collider* c : membersOf(actor)) {
        if (!c->wanted_ || !takes(actor, *c)) continue;
        if (child >= actor.children.size() || actor.children[child] != c ||
            c->revision_ != actor.childRevision[child] || c->object().layer() != actor.childLayer[child] ||
            !chainUnchanged(actor.childChains[child], &c->object(), actor.object) ||
            c->object().transform().lossyScale() != actor.childScale[child])
            return false;
        ++child;
    }
    return child == actor.children.size();
}

void PhysicsSync::rebuildShapes(PhysicsActor& actor) {
    btCompoundShape& compound = *actor.compound;
    // The rigid body may still point at one of these shapes until settle sets another, so the
    // actor has to be out of the world here.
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
        // Poses carry no scale, so it goes into the shape itself. A collider that yields no shape
        // is left out and takes no child index.
        const Vec3 scale = c->object().transform().lossyScale();
        std::unique_ptr<btCollisionShape> shape = c->makeShape(scale);
        if (!shape) continue;
        const Relative relative = relativeTo(c->object(), *actor.object);
        // The pose has no scale, so offsets are scaled here. Unrotated, with actor scale 2, a
        // collider at local x 1 with local scale 3 (6 in all) and its center at 0.5 gives 2 * 1 +
        // 6 * 0.5 = 5.
        const Vec3 origin =
            actorScale * Vec3(relative.matrix[3]) + relative.rotation * (scale * c->shapeCenter());
        // The compound stores only the pointer; actor.shapes owns the shape and must keep it as
        // long as the compound has it.
        compound.addChildShape(btTransform(toBullet(relative.rotation), toBullet(origin)), shape.get());
        // The compound and the lists per child share this index, so a child has to go into all of
        // them or none.
        const std::size_t index = actor.children.size();
        c->actor_ = &actor;
        c->child_ = static_cast<int>(index);
        actor.children.push_back(c);
        // The inner lists keep their room from earlier builds.
        if (actor.childChains.size() <= index) actor.childChains.emplace_back();
        recordChain(actor.childChains[index], &c->object(), actor.object);
        actor.childScale.push_back(scale);
        actor.childRevision.push_back(c->revision_);
        actor.childLayer.push_back(c->object().layer());
        actor.shapes.push_back(std::move(shape));
    }
}

// Derives from the children what Bullet is told about the actor. Groups and masks of the children
// are joined, so a pair let through for one child may also bring together children whose layers
// don't meet.
void PhysicsSync::settle(PhysicsActor& actor) {
    int group = 0;
    int mask = 0;
    float extent = std::numeric_limits<float>::max();
    actor.hasTrigger = actor.hasSolid = false;
    for (std::size_t i = 0; i < actor.children.size(); ++i) {
        const Collider& c = *actor.children[i];
        btVector3 lo;
        btVector3 hi;
        actor.shapes[i]->getAabb(btTransform::getIdentity(), lo, hi);
        // A child with bounds of 2 x 1 x 0.2 has halves of 1, 0.5 and 0.1, so it brings the extent
        // down to 0.1.
        const btVector3 half = (hi - lo) * 0.5f;
        extent = std::min(extent, std::min(half.x(), std::min(half.y(), half.z())));
        const int layer = actor.childLayer[i];
        group |= layerBit(layer);
        mask |= static_cast<int>(system_->layers().maskOf(layer).bits);
        (c.isTrigger() ? actor.hasTrigger : actor.hasSolid) = true;
    }
    // Without children the extent would stay at the float maximum; 0 turns the sweep off. The
    // layer of the actor's own object serves as its filter.
    if (actor.children.empty()) {
        const int layer = actor.object->layer();
        group = layerBit(layer);
        mask = static_cast<int>(system_->layers().maskOf(layer).bits);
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
        // Used by itself the shape has no place for an offset, which is why the child's transform
        // must be the identity.
        shape = actor.shapes.front().get();
    }
    actor.rigid->setCollisionShape(shape);
    // Comes last, because applyMotion reads hasSolid and sweepExtent and computes the inertia from
    // the shape just set.
    applyMotion(actor);
}

void PhysicsSync::rebuild(PhysicsActor& actor, const Mat4& world) {
    const bool wasInWorld = actor.inWorld;
    const btTransform before = actor.rigid->getWorldTransform();
    // Bullet takes in group and mask when a body is added, so it leaves here and is added anew
    // below. Its joints come off too; JointSet::sync can put the same constraints back, since the
    // rigid body itself stays.
    removeFromWorld(actor);
    bool triggers = false;
    bool solids = false;
    // Only wanted colliders count: a body with a solid and a switched-off trigger needs no proxy.
    for (const Collider* c : actor.members)
        if (c->wanted_) (c->isTrigger() ? triggers : solids) = true;
    actor.part =
        actor.body != nullptr && triggers && solids ? PhysicsActor::Part::Solids : PhysicsActor::Part::All;
    // A pooled bullet coming back keeps its shape.
    if (!shapesFit(actor)) rebuildShapes(actor);
    settle(actor);

    btRigidBody& rigid = *actor.rigid;
    const btTransform pose = poseOf(*actor.object, world);
    rigid.setWorldTransform(pose);
    // A kinematic body rebuilt while moving (the rig resized) keeps its velocity.
    rigid.setInterpolationWorldTransform(wasInWorld && !actor.dynamic ? before : pose);
    actor.previous = wasInWorld && !actor.dynamic ? before : pose;
    recordChain(actor.chain, actor.object, nullptr);
    bullet_->world.addRigidBody(&rigid, actor.group, actor.mask);
    actor.inWorld = true;
    actor.dirty = false;
    orderChanged_ = true;
    rebuildProxy(actor);
}

// The proxy is in the world only while its owner has both wanted solids and wanted triggers.
// removeFromWorld has already taken it out, and the owner must have its new pose by now, because
// the proxy copies it.
void PhysicsSync::rebuildProxy(PhysicsActor& owner) {
    if (owner.part != PhysicsActor::Part::Solids) {
        if (owner.proxy != nullptr) {
            owner.proxy->part = PhysicsActor::Part::Triggers;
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
    proxy.part = PhysicsActor::Part::Triggers;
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

// A proxy stands after its owner in actors_, having been created later, so the owner is already
// placed in this pass. An unmoved proxy isn't woken and may sleep.
void PhysicsSync::followOwner(PhysicsActor& proxy) {
    const btTransform& pose = proxy.owner->rigid->getWorldTransform();
    proxy.previous = proxy.rigid->getWorldTransform();
    if (pose == proxy.previous) return;
    proxy.rigid->setWorldTransform(pose);
    proxy.rigid->activate(true);
}

void PhysicsSync::applyMotion(PhysicsActor& actor) const {
    btRigidBody& rigid = *actor.rigid;
    // Clears what an earlier call may have set, so a body that turns from held to simulated loses
    // its kinematic flag.
    int flags = rigid.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!actor.hasSolid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Otherwise addRigidBody would give a simulated body the world's gravity and undo useGravity_.
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const Body* body = actor.body;
    if (body == nullptr || body->isKinematic_) {
        rigid.setMassProps(0.0f, btVector3(0, 0, 0));
        // The world inertia is only derived here; left stale from a dynamic past, contacts
        // would turn the held body instead of pushing what touches it.
        rigid.updateInertiaTensor();
        // Has to follow setMassProps, which marks a body of mass 0 as static; `flags` was taken
        // before that and puts kinematic in its place.
        rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.setGravity(btVector3(0, 0, 0));
        // Bullet lets a kinematic body that stood still for a while sleep, which spares the
        // pairs of resting things; every move wakes it.
        if (rigid.getActivationState() == DISABLE_DEACTIVATION) rigid.forceActivationState(ACTIVE_TAG);
        rigid.activate(true);
        rigid.setCcdMotionThreshold(0.0f);
        return;
    }
    const float mass = std::max(body->mass_, kLightestMass);
    btVector3 inertia(0, 0, 0);
    if (!actor.children.empty()) {
        rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
    } else {
        // The empty shape has no extent to derive an inertia from. A body of mass 2 gets 0.2 about
        // each axis, so torques turn it at a finite rate.
        inertia = btVector3(1, 1, 1) * (0.1f * mass);
    }
    rigid.setMassProps(mass, inertia);
    rigid.setCollisionFlags(flags);
    rigid.setGravity(body->useGravity_ ? toBullet(system_->gravity()) : btVector3(0, 0, 0));
    rigid.setDamping(std::clamp(body->drag_, 0.0f, 1.0f), std::clamp(body->angularDrag_, 0.0f, 1.0f));
    rigid.updateInertiaTensor();
    // Solid bodies that move farther than their half thickness in a step sweep their motion.
    if (actor.hasSolid && actor.sweepExtent > 0.0f) {
        rigid.setCcdMotionThreshold(actor.sweepExtent);
        // The sphere stays a little inside the shape: an extent of 0.1 sweeps with a radius of
        // 0.09.
        rigid.setCcdSweptSphereRadius(actor.sweepExtent * 0.9f);
    } else {
        rigid.setCcdMotionThreshold(0.0f);
    }
    if (rigid.getActivationState() == DISABLE_DEACTIVATION) rigid.forceActivationState(ACTIVE_TAG);
    rigid.activate(true);
}

// Takes the proxy along and does nothing for an actor that is already out. Joints are detached
// first, as Bullet would otherwise go on solving constraints on a body it no longer has.
void PhysicsSync::removeFromWorld(PhysicsActor& actor) {
    if (actor.proxy != nullptr) removeFromWorld(*actor.proxy);
    if (!actor.inWorld) return;
    joints_->detach(actor);
    bullet_->world.removeRigidBody(actor.rigid.get());
    actor.inWorld = false;
    orderChanged_ = true;
}

// ---- After the simulation ----------------------------------------------------------------------

void PhysicsSync::writeBack() {
    // The sorted list is kept between steps and built anew only after an actor entered or left the
    // world.
    if (orderChanged_) {
        dynamicOrder_.clear();
        for (const auto& actor : actors_)
            if (actor->inWorld && actor->dynamic) dynamicOrder_.push_back(actor.get());
        // Parents first: writing a parent's pose moves its children, which then write their own.
        // (std::sort, not stable_sort: that one borrows a buffer from the heap.)
        std::sort(dynamicOrder_.begin(), dynamicOrder_.end(),
                  [](const PhysicsActor* a, const PhysicsActor* b) {
                      // Equal depths fall back to the creation number, since std::sort alone would
                      // leave their order open.
                      return a->depth != b->depth ? a->depth < b->depth : a->order < b->order;
                  });
        orderChanged_ = false;
    }
    for (PhysicsActor* actor : dynamicOrder_) {
        // A sleeping body doesn't move, so its transform needs no new pose.
        if (!actor->rigid->isActive()) continue;
        const btTransform& pose = actor->rigid->getWorldTransform();
        Transform& transform = actor->object->transform();
        transform.setPosition(fromBullet(pose.getOrigin()));
        transform.setRotation(fromBullet(pose.getRotation()));
        // Recorded after the write, so syncActors doesn't take this motion for a move by code.
        // Simulated parents are written earlier in the loop, so the chain holds their new poses
        // already.
        recordChain(actor->chain, actor->object, nullptr);
    }
}

}  // namespace ys
