#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/LayerTable.h"

namespace ys {

class Body;
class Collider;
class ConeTwistJoint;
class JointSet;
class PhysicsSync;
class SweptTests;
class TriggerPairs;
struct BulletWorld;
struct PhysicsActor;

/// What a ray met first.
struct RayHit {
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

/// The physics world of a World: bodies, colliders and joints in one Bullet world, stepped at a
/// fixed 1/60 s. Each step first takes over what code changed (transforms of kinematic bodies and
/// fixed colliders, enabled flags, trigger flags, sizes, layers), simulates, writes the dynamic
/// bodies' poses back to their objects, then delivers the trigger enters of the step. Runs are
/// deterministic: the same scene with the same inputs gives bit-identical poses.
///
/// Layers meet as assets/physics.json says (read from the World's assets folder; without the
/// file every layer meets every layer).
///
/// Trigger enters are found from Bullet's contacts of the step and, for anything that moved
/// farther than half its thickness, from a swept test along the motion, so a fast bullet never
/// jumps over a thin enemy. The components of both colliders' objects hear them (not those of
/// the body's object, when a collider sits on a child). Any two colliders may meet, with or
/// without bodies. Add the system early (after input) so its place in the frame is fixed;
/// otherwise it appears when the first physics component is created.
class PhysicsSystem : public System {
  public:
    static constexpr int kStepsPerSecond = 60;
    static constexpr Ticks kStepTicks = kTicksPerSecond / kStepsPerSecond;
    static constexpr float kStepSeconds = 1.0f / static_cast<float>(kStepsPerSecond);
    /// A long frame (a stall, a debugger) runs at most this many steps; the rest of it is dropped.
    static constexpr int kMaxStepsPerFrame = 5;

    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    /// The World's physics system, added on first use.
    static PhysicsSystem& of(World& world);

    /// Runs as many fixed steps as `dt` and the carried remainder cover.
    void step(World& world, Ticks dt) override;
    void objectDeactivated(SceneObject& object) override;
    void objectDestroyed(SceneObject& object) override;

    /// One fixed step now, with its trigger enters.
    void stepOnce();
    [[nodiscard]] std::int64_t stepCount() const { return steps_; }

    /// The first enabled collider on an active object, on a layer of `mask`, that the ray from
    /// `origin` along `direction` meets within `maxDistance`. Triggers count. Colliders are where
    /// the last step left them.
    [[nodiscard]] std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask = LayerMask::all()) const;

    [[nodiscard]] const LayerTable& layers() const { return layers_; }
    /// Replaces the table read from the assets folder (until the assets root changes).
    void setLayerTable(const LayerTable& table);
    [[nodiscard]] Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& gravity);

    /// Trigger enters delivered so far; for benchmarks and diagnostics.
    [[nodiscard]] std::int64_t entersDelivered() const;
    /// Time spent inside Bullet's own simulation step so far, to weigh it against the whole frame;
    /// for benchmarks and diagnostics.
    [[nodiscard]] std::chrono::nanoseconds bulletStepTime() const { return bulletStepTime_; }
    /// Bodies and fixed colliders in the Bullet world now.
    [[nodiscard]] int objectsInWorld() const;
    /// Poses of bodies and colliders that code moved, handed to Bullet so far; for tests and
    /// diagnostics (what stands still costs a step nothing).
    [[nodiscard]] std::int64_t movesPushed() const;

    // Components register themselves when created; they leave when destroyed.
    void add(Collider& collider);
    void add(Body& body);
    void add(ConeTwistJoint& joint);
    void forget(Collider& collider);
    void forget(Body& body);
    void forget(ConeTwistJoint& joint);

  private:
    friend class Body;

    void loadLayerTable();
    void fixedStep();
    void compact();
    void applyMotion(PhysicsActor& actor) const;

    World* world_;
    std::unique_ptr<BulletWorld> bullet_;
    LayerTable layers_;
    std::filesystem::path layersRoot_;
    bool layersSet_ = false;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};

    Ticks carried_ = 0;
    std::int64_t steps_ = 0;
    std::chrono::nanoseconds bulletStepTime_{0};
    bool compactPending_ = false;

    // The jobs of a step; the later ones lean on the earlier ones.
    std::unique_ptr<TriggerPairs> pairs_;
    std::unique_ptr<SweptTests> sweeps_;
    std::unique_ptr<JointSet> joints_;
    std::unique_ptr<PhysicsSync> sync_;
};

}  // namespace ys
