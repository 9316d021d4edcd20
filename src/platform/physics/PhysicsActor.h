#pragma once

// Bullet's side of the physics components; included by the physics sources only.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"

namespace ys {

class Body;
class Collider;
class SceneObject;

inline btVector3 toBullet(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBullet(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBullet(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

/// One object's local transform as last seen, to notice cheaply that code moved something.
struct ChainLink {
    const SceneObject* object = nullptr;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
};

/// One Bullet rigid body: a Body with its colliders, or one collider without a body (kept
/// kinematic, so code may move it like a door or the rig). Its shape is a compound with one
/// child per collider in the world.
struct PhysicsActor {
    Body* body = nullptr;
    Collider* lone = nullptr;
    /// Whose transform the actor follows and moves.
    SceneObject* object = nullptr;
    /// Bullet has one contact response per body, so a body with both solid and trigger colliders
    /// keeps its triggers in a second, kinematic actor riding along with it.
    PhysicsActor* owner = nullptr;
    PhysicsActor* proxy = nullptr;
    /// Which members the compound takes: 0 all, 1 the solid ones, 2 the triggers.
    int part = 0;
    /// Colliders that belong to the actor, in the world or not.
    std::vector<Collider*> members;

    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    /// Per compound child: its collider, and what the child was built from.
    std::vector<Collider*> children;
    std::vector<std::vector<ChainLink>> childChains;
    std::vector<Vec3> childScale;
    std::vector<std::uint64_t> childRevision;
    std::vector<int> childLayer;
    std::unique_ptr<btRigidBody> rigid;

    /// The objects from the actor's object up to its root as the actor last saw or wrote them;
    /// a difference means code moved it.
    std::vector<ChainLink> chain;
    /// Pose at the start of the step, for swept tests.
    btTransform previous = btTransform::getIdentity();
    std::uint32_t order = 0;
    int depth = 0;
    int group = 0;
    int mask = 0;
    /// Smallest half thickness of a child: moving farther in one step needs a swept test.
    float sweepExtent = 0.0f;
    bool inWorld = false;
    bool dirty = true;
    bool dynamic = false;
    bool hasTrigger = false;
    bool hasSolid = false;
};

}  // namespace ys
