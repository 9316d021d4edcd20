/*
 * Implements the box, sphere and convex hull colliders: their settings, their world bounds and the
 * Bullet shapes made from them. Setters never touch Bullet; they raise the revision through
 * shapeChanged, and makeShape builds a fresh shape from the fields at a given world scale. The
 * bounds methods work from the same fields and the object's present transform, so they show a new
 * size before the shape has been rebuilt.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Body.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/world/World.h"

namespace ys {

namespace {

/// Bullet misbehaves with shapes of no extent (a model scaled to zero); they become this thin.
constexpr float kThinnest = 1e-4f;
/// Bullet's default margin; shapes thinner than twice it get a proportionally smaller one.
constexpr float kMargin = 0.04f;

// Signs are ignored so that a mirrored object keeps its size: (-3, 1, 2) gives 3.
float largestAxis(const Vec3& v) {
    const Vec3 a = glm::abs(v);
    return std::max(a.x, std::max(a.y, a.z));
}

}  // namespace

Collider::~Collider() {
    // The derived collider is already destroyed at this point, so forget must not call makeShape
    // or bounds on it.
    if (system_ != nullptr) system_->forget(*this);
}

void Collider::setTrigger(bool trigger) {
    // Setting the same value again leaves the revision alone and so causes no rebuild; the size,
    // radius and centre setters do likewise.
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    shapeChanged();
}

Body* Collider::attachedBody() const {
    // Starts at the collider's own object, so the nearest body wins over those further up. The
    // parents are walked anew on every call, not read from body_.
    for (SceneObject* o = &object(); o != nullptr; o = o->parent())
        if (Body* body = o->getComponent<Body>()) return body;
    return nullptr;
}

void Collider::created() {
    PhysicsSystem::of(world()).add(*this);
}

// ---- BoxCollider -------------------------------------------------------------------------------

void BoxCollider::setSize(const Vec3& size) {
    if (size == size_) return;
    size_ = size;
    shapeChanged();
}

void BoxCollider::setCenter(const Vec3& center) {
    if (center == center_) return;
    center_ = center;
    shapeChanged();
}

WorldBounds BoxCollider::bounds() const {
    return WorldBounds::ofBox(transform().localToWorld(), center_, size_);
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vec3& scale) const {
    // Bullet takes half extents. Size (2, 1, 0) at scale (1, -3, 1) gives (1, 1.5, 0.0001): the
    // sign is dropped and the flat side thickened.
    const Vec3 half = glm::max(glm::abs(size_ * scale) * 0.5f, Vec3(kThinnest));
    auto box = std::make_unique<btBoxShape>(toBullet(half));
    // A box's margin lies inside its extents, so it must stay below the smallest half extent. A
    // half extent of 0.02 gets a margin of 0.01; from 0.08 up it is the full 0.04.
    box->setMargin(std::min(kMargin, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
    return box;
}

// ---- SphereCollider ----------------------------------------------------------------------------

void SphereCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

void SphereCollider::setCenter(const Vec3& center) {
    if (center == center_) return;
    center_ = center;
    shapeChanged();
}

WorldBounds SphereCollider::bounds() const {
    const Vec3 c = transform().transformPoint(center_);
    // Uses the same largest-axis rule as makeShape, so both agree under uneven scale: radius 0.5
    // at scale (1, 2, 1) is 1 in every direction.
    const float r = std::abs(radius_) * largestAxis(transform().lossyScale());
    return {c - Vec3(r), c + Vec3(r)};
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) const {
    return std::make_unique<btSphereShape>(std::max(std::abs(radius_) * largestAxis(scale), kThinnest));
}

// ---- MeshCollider ------------------------------------------------------------------------------

void MeshCollider::setConvexPoints(std::vector<Vec3> points) {
    // The points are not compared with the old ones, so each call counts as a change. An empty
    // list leaves the collider without a shape.
    points_ = std::move(points);
    shapeChanged();
}

void MeshCollider::created() {
    // Points already present win over the rendered mesh. With no source, or no mesh, the list
    // stays empty and hasShape is false.
    if (points_.empty()) {
        if (const auto* source = world().service<MeshPointSource>()) points_ = source->meshPoints(object());
    }
    if (!convex)
        log::line("MeshCollider on " + object().path() +
                  ": only convex mesh colliders exist; treated as convex");
    // Comes last so that the collider already has its points when the physics system receives it.
    Collider::created();
}

WorldBounds MeshCollider::bounds() const {
    const Mat4 m = transform().localToWorld();
    if (points_.empty()) {
        // Without points the bounds shrink to the object's world position, the matrix's last
        // column.
        const Vec3 p(m[3]);
        return {p, p};
    }
    // Starts from a real point, since starting from zero would stretch the bounds to the world
    // origin.
    Vec3 lo(m * Vec4(points_.front(), 1.0f));
    Vec3 hi = lo;
    for (const Vec3& point : points_) {
        const Vec3 p(m * Vec4(point, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi};
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(const Vec3& scale) const {
    // Callers must expect null here.
    if (points_.empty()) return nullptr;
    auto hull = std::make_unique<btConvexHullShape>();
    // The scale is built into the points. Passing false puts off the bounding box update, which is
    // then done once below instead of for every point.
    for (const Vec3& point : points_) hull->addPoint(toBullet(point * scale), false);
    hull->recalcLocalAabb();
    // Render meshes repeat vertices and carry inner ones; only the hull's corners are kept.
    hull->optimizeConvexHull();
    // The margin pads a hull outward; a small one keeps cut halves resting on the track.
    hull->setMargin(0.005f);
    return hull;
}

}  // namespace ys
