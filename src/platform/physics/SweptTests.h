#pragma once

// Bullet's side of the physics system; included by the physics sources only.

#include <memory>
#include <vector>

namespace ys {

class Collider;
class LayerTable;
class TriggerPairs;
struct BulletWorld;
struct PhysicsActor;

/// Trigger overlaps along the motion of a step, for anything that moved farther than half its
/// thickness: Bullet's contacts only see where it ended, so a fast bullet would jump over a thin
/// enemy. Every collider such an actor passes through becomes a pair.
///
/// A simulated body's box in the broadphase already spans its motion over the step, so the
/// broadphase pairs of the step name everything it may have passed; a sphere then needs only an
/// exact test of its path against each of them, no query of its own. Anything else (a body
/// moved by code, a shape that is not a sphere, a path the box does not hold) sweeps its shape
/// through the world.
class SweptTests {
  public:
    SweptTests(BulletWorld& bullet, const LayerTable& layers, TriggerPairs& pairs);

    /// Sweeps the actors in the world that moved far enough.
    void sweepFast(const std::vector<std::unique_ptr<PhysicsActor>>& actors);

  private:
    [[nodiscard]] bool pathInsideBroadphaseBox(const PhysicsActor& actor) const;
    void sweep(PhysicsActor& actor);
    void sweepAgainstPairs();
    void sweepSpheres(PhysicsActor& actor, const PhysicsActor& other);

    BulletWorld* bullet_;
    const LayerTable* layers_;
    TriggerPairs* pairs_;
    /// Actors of this step whose spheres are tested against the broadphase pairs.
    std::vector<PhysicsActor*> byPairs_;
};

}  // namespace ys
