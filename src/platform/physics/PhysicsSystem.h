#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/LayerTable.h"

class btCollisionObject;
class btCollisionShape;
class btDiscreteDynamicsWorld;

namespace ys {

class Body;
class Collider;
class ConeTwistJoint;
struct PhysicsActor;
struct BulletWorld;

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
/// Layers meet as assets/physics.json says (read from the SceneManager's assets root; without the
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
    [[nodiscard]] std::int64_t entersDelivered() const { return entersDelivered_; }
    /// Bodies and fixed colliders in the Bullet world now.
    [[nodiscard]] int objectsInWorld() const;

    // Components register themselves when created; they leave when destroyed.
    void add(Collider& collider);
    void add(Body& body);
    void add(ConeTwistJoint& joint);
    void forget(Collider& collider);
    void forget(Body& body);
    void forget(ConeTwistJoint& joint);

  private:
    friend class Body;

    /// Two colliders overlapping, the one with the smaller id first.
    struct Pair {
        std::uint64_t key;
        Collider* a;
        Collider* b;
        friend bool operator<(const Pair& x, const Pair& y) { return x.key < y.key; }
        friend bool operator==(const Pair& x, const Pair& y) { return x.key == y.key; }
    };
    class OverlapFilter;
    class SweepCallback;
    class RayCallback;

    void loadLayerTable();
    void fixedStep();
    void compact();
    void syncColliders();
    void syncActors();
    void syncJoints();
    void writeBack();
    void collectOverlaps();
    void sweep(PhysicsActor& actor);
    void dispatchEnters();
    void deliver(std::size_t enter, SceneObject& object, Collider& other);

    PhysicsActor& newActor();
    void applyMotion(PhysicsActor& actor) const;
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
    void removeJoint(ConeTwistJoint& joint);
    void buildJoint(ConeTwistJoint& joint, Body& own, Body* other);
    void removeFromWorld(PhysicsActor& actor);
    void detachJoints(const PhysicsActor& actor);
    void releaseActor(PhysicsActor* actor);
    void endOverlaps(const Collider& collider);
    void addPair(Collider& a, Collider& b);
    [[nodiscard]] bool wantsCollider(const Collider& collider) const;
    [[nodiscard]] bool chainChanged(const Collider& collider) const;
    [[nodiscard]] Body* findBody(const Collider& collider) const;
    [[nodiscard]] static PhysicsActor* actorOf(const btCollisionObject* object);
    [[nodiscard]] static Collider* childCollider(const PhysicsActor& actor, int index);
    [[nodiscard]] bool ignores(const PhysicsActor& a, const PhysicsActor& b) const;

    World* world_;
    std::unique_ptr<BulletWorld> bullet_;
    LayerTable layers_;
    std::filesystem::path layersRoot_;
    bool layersSet_ = false;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};

    Ticks carried_ = 0;
    std::int64_t steps_ = 0;
    std::int64_t entersDelivered_ = 0;
    std::uint32_t nextColliderId_ = 1;
    std::uint32_t nextActorOrder_ = 1;
    bool topologyChanged_ = true;
    bool orderChanged_ = true;
    bool compactPending_ = false;
    bool dispatching_ = false;

    std::vector<Collider*> colliders_;
    std::vector<Body*> bodies_;
    std::vector<ConeTwistJoint*> joints_;
    std::vector<std::unique_ptr<PhysicsActor>> actors_;
    /// In-world actors whose poses come from the simulation, parents before children.
    std::vector<PhysicsActor*> dynamicOrder_;

    std::vector<Pair> previous_;
    std::vector<Pair> current_;
    std::vector<Pair> enters_;
};

}  // namespace ys
