#pragma once

// Bullet's side of the physics system; included by the physics sources only.

#include <array>
#include <memory>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/BulletHeap.h"

namespace ys {

/// What a busy level holds at once; Bullet's pools and working lists are made this large at load
/// so a step never has to grow them.
constexpr int kPairsAtLoad = 4096;
constexpr int kContactsAtLoad = 1024;
constexpr int kJointRowsAtLoad = 1024;

/// Bullet's overlapping pairs with room for kPairsAtLoad from the start. Bullet grows the pair
/// list and its hash table together, and only as pairs come, so a round of stand-in pairs at
/// load leaves both at full size.
class PresizedPairCache : public btHashedOverlappingPairCache {
  public:
    PresizedPairCache() {
        // n stand-ins make n (n - 1) / 2 pairs.
        constexpr int kStandIns = 91;
        static_assert(kStandIns * (kStandIns - 1) / 2 >= kPairsAtLoad - 1);
        std::array<btBroadphaseProxy, kStandIns> standIns{};
        for (int i = 0; i < kStandIns; ++i) {
            standIns[static_cast<std::size_t>(i)].m_uniqueId = i + 1;
            standIns[static_cast<std::size_t>(i)].m_collisionFilterGroup = -1;
            standIns[static_cast<std::size_t>(i)].m_collisionFilterMask = -1;
        }
        int added = 0;
        for (std::size_t i = 0; i < standIns.size() && added < kPairsAtLoad - 1; ++i)
            for (std::size_t j = i + 1; j < standIns.size() && added < kPairsAtLoad - 1; ++j, ++added)
                addOverlappingPair(&standIns[i], &standIns[j]);
        for (std::size_t i = 0; i < standIns.size(); ++i)
            for (std::size_t j = i + 1; j < standIns.size(); ++j)
                removeOverlappingPair(&standIns[i], &standIns[j], nullptr);
    }
};

/// The constraint solver with its working lists sized at load.
class PresizedSolver : public btSequentialImpulseConstraintSolver {
  public:
    PresizedSolver() {
        m_tmpSolverBodyPool.reserve(kContactsAtLoad);
        m_tmpSolverContactConstraintPool.reserve(kContactsAtLoad);
        m_tmpSolverContactFrictionConstraintPool.reserve(kContactsAtLoad);
        m_tmpSolverNonContactConstraintPool.reserve(kJointRowsAtLoad);
        m_tmpConstraintSizesPool.reserve(kJointRowsAtLoad);
        m_orderTmpConstraintPool.reserve(kContactsAtLoad);
        m_orderNonContactConstraintPool.reserve(kJointRowsAtLoad);
        m_orderFrictionConstraintPool.reserve(kContactsAtLoad);
    }
};

inline btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kPairsAtLoad;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPairsAtLoad;
    return info;
}

/// Everything Bullet needs, in construction order.
struct BulletWorld {
    /// Bullet's memory comes from BulletHeap, from its very first block.
    struct UsesBulletHeap {
        UsesBulletHeap() { BulletHeap::install(); }
    } heap;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    PresizedPairCache pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    PresizedSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    /// The shape of an actor with no colliders in the world.
    btEmptyShape empty;
    std::unique_ptr<btOverlapFilterCallback> filter;
};

}  // namespace ys
