/*
 * Finds trigger pairs along the path an actor took in a step, from its `previous` pose to where
 * its rigid body stands now. sweepFast picks the actors that moved far enough and gives each one
 * of two routes: sphere actors whose path lies in their broadphase box are gathered and tested in
 * one walk over the overlap pairs, the rest sweep their shapes through the Bullet world. Both
 * routes end in consider, which checks the two colliders and adds the pair to TriggerPairs. Other
 * actors are taken where they stand after the step.
 */
#include "platform/physics/SweptTests.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/core/SceneObject.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerTable.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/TriggerPairs.h"

namespace ys {

namespace {

/// Whether a collider of `self` on `layer` may meet `other` at all, as Bullet's filters and
/// ours see it.
bool mayMeet(const LayerTable& layers, const PhysicsActor& self, const Collider& collider, int layer,
             const PhysicsActor& other) {
    // A body has no broadphase proxy while it is outside the Bullet world, so there are no filters
    // to read. An actor never meets itself, so colliders of one actor form no pair here.
    const btBroadphaseProxy* proxy = other.rigid->getBroadphaseHandle();
    if (proxy == nullptr || &other == &self || self.ignores(other)) return false;
    if ((proxy->m_collisionFilterGroup & static_cast<int>(layers.maskOf(layer).bits)) == 0 ||
        (layerBit(layer) & proxy->m_collisionFilterMask) == 0)
        return false;
    // hasTrigger speaks for the whole actor, so this only rules out actors that cannot give a
    // pair; consider asks the collider actually hit.
    return collider.isTrigger() || other.hasTrigger;
}

/// The pair the two colliders make, if they may form one.
void consider(const LayerTable& layers, TriggerPairs& pairs, Collider& collider, int layer, Collider* hit) {
    // mayMeet looked at the other actor as a whole; the one collider hit may still be no trigger,
    // be disabled, or sit on a layer that `layer` does not meet.
    if (hit != nullptr && (collider.isTrigger() || hit->isTrigger()) && hit->isActiveAndEnabled() &&
        layers.meets(layer, hit->object().layer()))
        pairs.add(collider, *hit);
}

/// Collects every collider a swept shape passes through, not only the nearest.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
  public:
    SweepCallback(const LayerTable& layers, TriggerPairs& pairs, const PhysicsActor& self, Collider& collider,
                  int layer)
        : layers_(&layers), pairs_(&pairs), self_(&self), collider_(&collider), layer_(layer) {
        m_collisionFilterGroup = layerBit(layer);
        m_collisionFilterMask = static_cast<int>(layers.maskOf(layer).bits);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsActor* other =
            PhysicsActor::of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return other != nullptr && mayMeet(*layers_, *self_, *collider_, layer_, *other);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool /*normalInWorldSpace*/) override {
        const PhysicsActor* other = PhysicsActor::of(result.m_hitCollisionObject);
        // For a compound Bullet passes the index of the child hit in m_triangleIndex; -1 means no
        // child index came with the hit.
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        consider(*layers_, *pairs_, *collider_, layer_, other != nullptr ? other->childAt(child) : nullptr);
        // Keep the whole path open: every hit counts, not only the first.
        return m_closestHitFraction;
    }

  private:
    const LayerTable* layers_;
    TriggerPairs* pairs_;
    const PhysicsActor* self_;
    Collider* collider_;
    int layer_;
};

/// Whether a swept shape meets one shape, for the shapes the exact tests below do not know.
class AnyHit : public btCollisionWorld::ConvexResultCallback {
  public:
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& /*result*/,
                             bool /*normalInWorldSpace*/) override {
        hit = true;
        return m_closestHitFraction;
    }
    bool hit = false;
};

/// Squared distance from the segment a..b to the point p.
btScalar segmentPointDistance2(const btVector3& a, const btVector3& b, const btVector3& p) {
    const btVector3 d = b - a;
    const btScalar length2 = d.length2();
    // Held to the ends of the segment; one of no length uses t = 0 instead of dividing by zero.
    // For a = (0,0,0), b = (4,0,0), p = (1,2,0): t = 4 / 16 = 0.25, so the result is 4.
    const btScalar t = length2 > 0.0f ? std::clamp((p - a).dot(d) / length2, btScalar(0), btScalar(1)) : 0.0f;
    return (a + d * t - p).length2();
}

/// Squared distance from the segment a..b to the box of half extents `half` at the origin. The
/// distance along the segment is a quadratic between the points where it crosses a face plane,
/// so each such piece has its minimum in closed form.
btScalar segmentBoxDistance2(const btVector3& a, const btVector3& b, const btVector3& half) {
    const btVector3 d = b - a;
    // Room for both ends and two face crossings on each of three axes: 2 + 3 * 2 = 8.
    std::array<btScalar, 8> cuts{};
    std::size_t count = 0;
    cuts[count++] = 0.0f;
    cuts[count++] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) continue;
        for (const btScalar face : {-half[i], half[i]}) {
            const btScalar t = (face - a[i]) / d[i];
            if (t > 0.0f && t < 1.0f) cuts[count++] = t;
        }
    }
    // At most eight cuts: an insertion sort.
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    btScalar best = std::numeric_limits<btScalar>::max();
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const btScalar t0 = cuts[k];
        const btScalar t1 = cuts[k + 1];
        const btScalar mid = (t0 + t1) * 0.5f;
        // Over this piece each axis is inside its slab or beyond one face throughout.
        btScalar aa = 0.0f;
        btScalar ab = 0.0f;
        btScalar bb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const btScalar p = a[i] + d[i] * mid;
            // The squared distance over the piece is aa * t * t + 2 * ab * t + bb, summed over the
            // axes outside their slab; an axis inside adds nothing.
            if (p >= -half[i] && p <= half[i]) continue;
            const btScalar offset = a[i] - (p > half[i] ? half[i] : -half[i]);
            aa += d[i] * d[i];
            ab += offset * d[i];
            bb += offset * offset;
        }
        // With aa = 0 the distance is constant over the piece, so its start will do. For half =
        // (1,1,1), a = (-3,2,0), b = (3,2,0) the cuts are 0, 1/3, 2/3 and 1. The first piece has
        // aa = 36, ab = -12, bb = 5, so t = 1/3 and the value is 4 - 8 + 5 = 1; the middle piece
        // has aa = 0 and bb = 1. The result is 1.
        const btScalar t = aa > 0.0f ? std::clamp(-ab / aa, t0, t1) : t0;
        best = std::min(best, aa * t * t + 2.0f * ab * t + bb);
    }
    return best;
}

/// Whether a sphere of `radius` moving from `from` to `to` (world centres) touches `shape` at
/// `pose` on its way. Bullet's boxes are a smaller core grown by their margin, so their edges
/// are rounded; the test takes them as Bullet's own contacts and sweeps do.
bool sphereMeets(const btVector3& from, const btVector3& to, btScalar radius, const btConvexShape& shape,
                 const btTransform& pose, bool& known) {
    known = true;
    // In the shape's own frame the shape sits at the origin and a box is axis-aligned, which both
    // distance helpers rely on. A rigid pose leaves distances as they are.
    const btTransform inverse = pose.inverse();
    const btVector3 a = inverse * from;
    const btVector3 b = inverse * to;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            // The moving centre must come within the sum of the radii: 0.5 and 1 give 1.5,
            // compared squared as 2.25.
            const btScalar reach = radius + static_cast<const btSphereShape&>(shape).getRadius();
            return segmentPointDistance2(a, b, btVector3(0, 0, 0)) <= reach * reach;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            // The core is smaller by the margin, so the reach gets it back: a half extent of 0.5
            // with a margin of 0.04 leaves a core of 0.46, and a sphere of radius 0.2 reaches
            // 0.24.
            const btScalar reach = radius + box.getMargin();
            return segmentBoxDistance2(a, b, box.getHalfExtentsWithoutMargin()) <= reach * reach;
        }
        default:
            known = false;
            return false;
    }
}

}  // namespace

SweptTests::SweptTests(BulletWorld& bullet, const LayerTable& layers, TriggerPairs& pairs)
    : bullet_(&bullet), layers_(&layers), pairs_(&pairs) {
    byPairs_.reserve(128);
}

void SweptTests::sweepFast(const std::vector<std::unique_ptr<PhysicsActor>>& actors) {
    byPairs_.clear();
    for (const auto& actor : actors) {
        if (!actor->inWorld || !(actor->sweepExtent > 0.0f)) continue;
        const btTransform& to = actor->rigid->getWorldTransform();
        // Only travel of the origin counts, turning does not. With an extent of 0.1, a move of
        // 0.25 is swept.
        if ((to.getOrigin() - actor->previous.getOrigin()).length() <= actor->sweepExtent) continue;
        if (pathInsideBroadphaseBox(*actor)) {
            actor->sweepsByPairs = true;
            byPairs_.push_back(actor.get());
        } else {
            sweep(*actor);
        }
    }
    if (byPairs_.empty()) return;
    sweepAgainstPairs();
    // Marks last for one call; one left standing would send the actor down this route next step
    // even where its path does not qualify.
    for (PhysicsActor* actor : byPairs_) actor->sweepsByPairs = false;
}

bool SweptTests::pathInsideBroadphaseBox(const PhysicsActor& actor) const {
    const btBroadphaseProxy* proxy = actor.rigid->getBroadphaseHandle();
    if (proxy == nullptr || actor.children.empty()) return false;
    const btTransform& from = actor.previous;
    const btTransform& to = actor.rigid->getWorldTransform();
    for (std::size_t i = 0; i < actor.children.size(); ++i) {
        // sweepSpheres casts every shape of the actor to a sphere, so a single other shape sends
        // the whole actor to sweep.
        if (actor.shapes[i]->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
        // An off-centre sphere of a turning actor does not move along a straight line.
        const btTransform& local = actor.compound->getChildTransform(static_cast<int>(i));
        if (!local.getOrigin().isZero() && from.getBasis() != to.getBasis()) return false;
    }
    const auto inside = [proxy](const btVector3& lo, const btVector3& hi) {
        return lo.x() >= proxy->m_aabbMin.x() && lo.y() >= proxy->m_aabbMin.y() &&
               lo.z() >= proxy->m_aabbMin.z() && hi.x() <= proxy->m_aabbMax.x() &&
               hi.y() <= proxy->m_aabbMax.y() && hi.z() <= proxy->m_aabbMax.z();
    };
    btVector3 lo;
    btVector3 hi;
    // A box that holds the actor at both ends also holds the straight path between them. If either
    // end sticks out, the overlap pairs might lack something it passed.
    actor.rigid->getCollisionShape()->getAabb(from, lo, hi);
    if (!inside(lo, hi)) return false;
    actor.rigid->getCollisionShape()->getAabb(to, lo, hi);
    return inside(lo, hi);
}

void SweptTests::sweep(PhysicsActor& actor) {
    const btTransform& from = actor.previous;
    const btTransform& to = actor.rigid->getWorldTransform();
    // The actor's children, its shapes and the compound's child transforms run in step: index i
    // means the same collider in all three.
    for (std::size_t i = 0; i < actor.children.size(); ++i) {
        Collider* c = actor.children[i];
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        const auto* shape = static_cast<const btConvexShape*>(actor.shapes[i].get());
        const btTransform& local = actor.compound->getChildTransform(static_cast<int>(i));
        SweepCallback callback(*layers_, *pairs_, actor, *c, c->object().layer());
        bullet_->world.convexSweepTest(shape, from * local, to * local, callback);
    }
}

void SweptTests::sweepAgainstPairs() {
    const btBroadphasePairArray& overlaps = bullet_->world.getPairCache()->getOverlappingPairArray();
    for (int p = 0; p < overlaps.size(); ++p) {
        const btBroadphasePair& pair = overlaps[p];
        PhysicsActor* a =
            PhysicsActor::of(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
        PhysicsActor* b =
            PhysicsActor::of(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
        if (a == nullptr || b == nullptr) continue;
        // Both actors of a pair may be fast; each then tests its own path against where the other
        // ended, and a pair found twice is merged by TriggerPairs.
        if (a->sweepsByPairs) sweepSpheres(*a, *b);
        if (b->sweepsByPairs) sweepSpheres(*b, *a);
    }
}

void SweptTests::sweepSpheres(PhysicsActor& actor, const PhysicsActor& other) {
    const btTransform& from = actor.previous;
    const btTransform& to = actor.rigid->getWorldTransform();
    const btTransform& otherPose = other.rigid->getWorldTransform();
    const btCollisionShape* otherShape = other.rigid->getCollisionShape();
    const bool compound = otherShape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE;
    // A shape that is no compound is treated as a single child; childAt below then gets -1 instead
    // of an index.
    const int otherChildren =
        compound ? static_cast<const btCompoundShape*>(otherShape)->getNumChildShapes() : 1;
    for (std::size_t i = 0; i < actor.children.size(); ++i) {
        Collider* c = actor.children[i];
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        const int layer = c->object().layer();
        if (!mayMeet(*layers_, actor, *c, layer, other)) continue;
        const auto& sphere = static_cast<const btSphereShape&>(*actor.shapes[i]);
        const btTransform& local = actor.compound->getChildTransform(static_cast<int>(i));
        const btTransform start = from * local;
        const btTransform end = to * local;
        for (int k = 0; k < otherChildren; ++k) {
            const btCollisionShape* shape =
                compound ? static_cast<const btCompoundShape*>(otherShape)->getChildShape(k) : otherShape;
            if (!shape->isConvex()) continue;
            const btTransform pose =
                compound ? otherPose * static_cast<const btCompoundShape*>(otherShape)->getChildTransform(k)
                         : otherPose;
            bool known = false;
            bool hit = sphereMeets(start.getOrigin(), end.getOrigin(), sphere.getRadius(),
                                   static_cast<const btConvexShape&>(*shape), pose, known);
            // Shapes other than spheres and boxes get Bullet's own sweep against this one shape,
            // over the same path.
            if (!known) {
                AnyHit any;
                btCollisionWorld::objectQuerySingle(&sphere, start, end, other.rigid.get(), shape, pose, any,
                                                    0.0f);
                hit = any.hit;
            }
            if (hit) consider(*layers_, *pairs_, *c, layer, other.childAt(compound ? k : -1));
        }
    }
}

}  // namespace ys
