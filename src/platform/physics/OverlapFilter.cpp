/*
 * Filters Bullet's candidate pairs in steps: groups and masks in both directions, then what the
 * two actors hold, then PhysicsActor::ignores, which may climb the hierarchy. A pair with an
 * object that has no actor passes on its layers alone.
 */
#include "platform/physics/OverlapFilter.h"

#include "platform/physics/PhysicsActor.h"

namespace ys {

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
        return false;
    const PhysicsActor* a = PhysicsActor::of(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PhysicsActor* b = PhysicsActor::of(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (a == nullptr || b == nullptr) return true;
    const bool matters =
        a->hasTrigger || b->hasTrigger || ((a->dynamic || b->dynamic) && a->hasSolid && b->hasSolid);
    return matters && !a->ignores(*b);
}

}  // namespace ys
