#pragma once

// Bullet's side of the physics system; included by the physics sources only.

#include <vector>

namespace ys {

class Body;
class ConeTwistJoint;
class PhysicsSystem;
struct BulletWorld;
struct PhysicsActor;

/// The joints of a physics system and their Bullet constraints. A constraint is built once both
/// of its bodies are in the world, and is in the world only while one of them is simulated.
class JointSet {
  public:
    JointSet(PhysicsSystem& system, BulletWorld& bullet);

    void add(ConeTwistJoint& joint);
    void forget(ConeTwistJoint& joint);
    /// A body is leaving: constraints built on it go, and joints tied to it lose it for good.
    void bodyForgotten(const Body& body);
    /// An actor is leaving the Bullet world: the constraints on it leave first.
    void detach(const PhysicsActor& actor);
    /// Takes over what changed: builds, adds and removes constraints as the bodies stand now.
    void sync();
    /// Drops the places of forgotten joints.
    void compact();
    /// The system is going: every joint lets go of it.
    void releaseAll();

  private:
    void remove(ConeTwistJoint& joint);
    void build(ConeTwistJoint& joint, Body& own, Body* other);

    PhysicsSystem* system_;
    BulletWorld* bullet_;
    std::vector<ConeTwistJoint*> joints_;
};

}  // namespace ys
