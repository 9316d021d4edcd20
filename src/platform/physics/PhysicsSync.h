#pragma once

// Bullet's side of the physics system; included by the physics sources only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace ys {

class Body;
class Collider;
class JointSet;
class PhysicsSystem;
class TriggerPairs;
struct BulletWorld;
struct PhysicsActor;

/// Keeps the Bullet world in step with the scene: one actor per body and per collider without
/// a body, rebuilt when its colliders change, moved when code moves its objects, and the
/// simulated poses written back to the objects after each step.
class PhysicsSync {
  public:
    PhysicsSync(PhysicsSystem& system, BulletWorld& bullet, JointSet& joints, TriggerPairs& pairs);

    void add(Collider& collider);
    void add(Body& body);
    void forget(Collider& collider);
    void forget(Body& body);
    /// Out of the world at once; the next step takes the collider or body back if it is wanted.
    void deactivate(Collider& collider);
    void deactivate(Body& body);

    /// Before a step: which body each collider moves with, and which colliders are wanted.
    void syncColliders();
    /// Before a step: actors built, rebuilt or moved as their objects stand now.
    void syncActors();
    /// After a step: the simulated bodies' poses to their objects, parents first.
    void writeBack();

    /// Mass, gravity, damping and flags as the body (or the lack of one) says.
    void applyMotion(PhysicsActor& actor) const;
    void applyMotionToAll();
    /// Every actor is rebuilt at the next step (the layer table changed).
    void markAllDirty();
    /// Drops the places of forgotten colliders and bodies.
    void compact();
    /// The system is going: every actor leaves the world and every component lets go of it.
    void releaseAll();

    [[nodiscard]] const std::vector<std::unique_ptr<PhysicsActor>>& actors() const { return actors_; }
    [[nodiscard]] int objectsInWorld() const;
    /// Poses handed to Bullet because code moved an object (not counting rebuilds).
    [[nodiscard]] std::int64_t movesPushed() const { return movesPushed_; }

  private:
    PhysicsActor& newActor();
    void attach(Collider& collider, Body* body);
    void rebuild(PhysicsActor& actor, const Mat4& world);
    [[nodiscard]] bool shapesFit(const PhysicsActor& actor) const;
    void rebuildShapes(PhysicsActor& actor);
    void settle(PhysicsActor& actor);
    void rebuildProxy(PhysicsActor& owner);
    void followOwner(PhysicsActor& proxy);
    void move(PhysicsActor& actor, const Mat4& world);
    [[nodiscard]] bool childrenChanged(const PhysicsActor& actor, bool moved) const;
    void applyPending(PhysicsActor& actor);
    void removeFromWorld(PhysicsActor& actor);
    void releaseActor(PhysicsActor* actor);
    [[nodiscard]] bool wantsCollider(const Collider& collider) const;
    [[nodiscard]] bool chainChanged(const Collider& collider) const;
    [[nodiscard]] Body* findBody(const Collider& collider) const;

    PhysicsSystem* system_;
    BulletWorld* bullet_;
    JointSet* joints_;
    TriggerPairs* pairs_;

    std::uint32_t nextColliderId_ = 1;
    std::uint32_t nextActorOrder_ = 1;
    bool topologyChanged_ = true;
    bool orderChanged_ = true;
    std::int64_t movesPushed_ = 0;

    std::vector<Collider*> colliders_;
    std::vector<Body*> bodies_;
    std::vector<std::unique_ptr<PhysicsActor>> actors_;
    /// In-world actors whose poses come from the simulation, parents before children.
    std::vector<PhysicsActor*> dynamicOrder_;
};

}  // namespace ys
