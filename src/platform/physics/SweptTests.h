#pragma once

// Bullet's side of the physics system; included by the physics sources only.

#include <memory>
#include <vector>

namespace ys {

class LayerTable;
class TriggerPairs;
struct BulletWorld;
struct PhysicsActor;

/// Trigger overlaps along the motion of a step, for anything that moved farther than half its
/// thickness: Bullet's contacts only see where it ended, so a fast bullet would jump over a thin
/// enemy. Each collider of such an actor sweeps its shape from the pose at the start of the step
/// to the pose now, and every collider it passes through becomes a pair.
class SweptTests {
  public:
    SweptTests(BulletWorld& bullet, const LayerTable& layers, TriggerPairs& pairs);

    /// Sweeps the actors in the world that moved far enough, in their order.
    void sweepFast(const std::vector<std::unique_ptr<PhysicsActor>>& actors);

  private:
    void sweep(PhysicsActor& actor);

    BulletWorld* bullet_;
    const LayerTable* layers_;
    TriggerPairs* pairs_;
};

}  // namespace ys
