#pragma once

// Bullet's side of the physics components; included by the physics sources only.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/physics/ChainLink.h"
#include "platform/physics/LayerMask.h"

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
/// A layer as Bullet's collision filter group.
inline int layerBit(int layer) {
    return static_cast<int>(LayerMask::of(layer).bits);
}

/// One Bullet rigid body: a Body with its colliders, or one collider without a body (kept
/// kinematic, so code may move it like a door or the rig). Its shape is a compound with one
/// child per collider in the world.
struct PhysicsActor {
    /// Which of its members' colliders an actor's compound takes.
    enum class Part {
        All,
        /// A body's solid colliders; its triggers ride in the proxy.
        Solids,
        /// The triggers of the owner's body, in the proxy.
        Triggers,
    };

    /// The actor a Bullet object stands for, or null for one that is not ours.
    [[nodiscard]] static PhysicsActor* of(const btCollisionObject* object) {
        return object != nullptr ? static_cast<PhysicsActor*>(object->getUserPointer()) : nullptr;
    }
    /// The collider of compound child `index`; a shape that went in as itself has only child 0,
    /// whatever index Bullet reports.
    [[nodiscard]] Collider* childAt(int index) const {
        if (index >= 0 && static_cast<std::size_t>(index) < children.size())
            return children[static_cast<std::size_t>(index)];
        return children.size() == 1 ? children.front() : nullptr;
    }
    /// A body's own trigger proxy, and a body with the bodies below it, never meet.
    [[nodiscard]] bool ignores(const PhysicsActor& other) const;

    Body* body = nullptr;
    Collider* lone = nullptr;
    /// Whose transform the actor follows and moves.
    SceneObject* object = nullptr;
    /// Bullet has one contact response per body, so a body with both solid and trigger colliders
    /// keeps its triggers in a second, kinematic actor riding along with it.
    PhysicsActor* owner = nullptr;
    PhysicsActor* proxy = nullptr;
    Part part = Part::All;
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
    /// Moved far this step; its spheres are being tested against the broadphase pairs.
    bool sweepsByPairs = false;
    bool dirty = true;
    bool dynamic = false;
    bool hasTrigger = false;
    bool hasSolid = false;
};

}  // namespace ys
