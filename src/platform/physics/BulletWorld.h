#pragma once

// Bullet's side of the physics system; included by the physics sources only.

#include <memory>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

namespace ys {

/// Everything Bullet needs, in construction order.
struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    /// The shape of an actor with no colliders in the world.
    btEmptyShape empty;
    std::unique_ptr<btOverlapFilterCallback> filter;
};

}  // namespace ys
