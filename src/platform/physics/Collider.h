#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/WorldBounds.h"
#include "platform/scene/FieldTable.h"

class btCollisionShape;

namespace ys {

class Body;
class PhysicsSystem;
struct PhysicsActor;

/// A shape on a scene object that meets other shapes. The component's enabled flag is the
/// collider's: a disabled collider is out of the physics world (its overlaps end) until it is
/// enabled again. A collider belongs to the nearest Body on its object or its ancestors, forming
/// one compound with that body's other colliders; a collider without a body is fixed in place,
/// following its object when code moves it.
///
/// Trigger colliders don't push anything; whenever two colliders start to overlap and at least
/// one of them is a trigger, the components of each object hear `triggerEnter` with the other.
class Collider : public Component {
  public:
    ~Collider() override;

    [[nodiscard]] bool isTrigger() const { return isTrigger_; }
    /// Takes effect at the next physics step, like every change to a collider.
    void setTrigger(bool trigger);
    /// The Body this collider moves with, or null.
    [[nodiscard]] Body* attachedBody() const;
    /// The collider's extent in world space, from its object's transform as it is now.
    [[nodiscard]] virtual WorldBounds bounds() const = 0;

    void created() override;

    /// The Bullet shape at a world scale; null while the collider has nothing to be (a mesh
    /// collider without points). For the physics system.
    [[nodiscard]] virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const = 0;
    /// Offset of the shape's centre in the object's local space.
    [[nodiscard]] virtual Vec3 shapeCenter() const { return Vec3(0.0f); }
    /// False while there is nothing to collide with (a mesh collider without points).
    [[nodiscard]] virtual bool hasShape() const { return true; }

  protected:
    /// The fields every collider has; each collider type's describe starts with it.
    template <class T>
    static void describeCollider(Fields<T>& f) {
        f.field("isTrigger", &Collider::isTrigger_,
                "Passes things through and reports them entering instead of colliding with them");
    }
    /// A setter changed the shape: rebuild it at the next step.
    void shapeChanged() { ++revision_; }

  private:
    friend class PhysicsSystem;
    friend class PhysicsSync;
    friend class TriggerPairs;

    bool isTrigger_ = false;

    // Kept by the physics system.
    PhysicsSystem* system_ = nullptr;
    std::uint32_t id_ = 0;
    std::uint64_t revision_ = 0;
    /// The body found for the collider at the last step, and the objects from the collider's
    /// object up to (not including) that body's object, to notice a change of parents.
    Body* body_ = nullptr;
    std::vector<SceneObject*> chain_;
    /// Own actor while the collider has no body.
    PhysicsActor* lone_ = nullptr;
    /// The actor whose compound holds the collider's shape now, and the shape's index in it.
    PhysicsActor* actor_ = nullptr;
    int child_ = -1;
    bool wanted_ = false;
};

/// A box: `size` along the object's local axes, centred on `center`; both scale with the object.
class BoxCollider : public Collider {
  public:
    static void describe(Fields<BoxCollider>& f) {
        describeCollider(f);
        f.field("size", &BoxCollider::size_,
                "The box's extent along the object's local axes; scales with the object")
            .field("center", &BoxCollider::center_, "Centre of the box in the object's local space");
    }

    [[nodiscard]] const Vec3& size() const { return size_; }
    void setSize(const Vec3& size);
    [[nodiscard]] const Vec3& center() const { return center_; }
    void setCenter(const Vec3& center);

    [[nodiscard]] WorldBounds bounds() const override;
    [[nodiscard]] std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    [[nodiscard]] Vec3 shapeCenter() const override { return center_; }

  private:
    Vec3 size_{1.0f};
    Vec3 center_{0.0f};
};

/// A sphere of `radius` around `center`; the radius scales with the object's largest axis scale.
class SphereCollider : public Collider {
  public:
    static void describe(Fields<SphereCollider>& f) {
        describeCollider(f);
        f.field("radius", &SphereCollider::radius_, "Radius; scales with the object's largest axis scale")
            .field("center", &SphereCollider::center_, "Centre of the sphere in the object's local space");
    }

    [[nodiscard]] float radius() const { return radius_; }
    void setRadius(float radius);
    [[nodiscard]] const Vec3& center() const { return center_; }
    void setCenter(const Vec3& center);

    [[nodiscard]] WorldBounds bounds() const override;
    [[nodiscard]] std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    [[nodiscard]] Vec3 shapeCenter() const override { return center_; }

  private:
    float radius_ = 0.5f;
    Vec3 center_{0.0f};
};

/// Where a mesh collider without points of its own takes them from: the renderer implements it
/// and provides it with `world.provide<MeshPointSource>(...)`.
class MeshPointSource {
  public:
    virtual ~MeshPointSource() = default;
    /// Vertex positions of the mesh drawn for `object`, in its local space; empty when none.
    [[nodiscard]] virtual std::vector<Vec3> meshPoints(const SceneObject& object) const = 0;
};

/// The convex hull of a set of points in the object's local space. Points come from the scene
/// file, from code (`setConvexPoints`), or, when there are none at creation, from the object's
/// rendered mesh through the World's MeshPointSource. Only convex hulls are supported.
class MeshCollider : public Collider {
  public:
    /// Kept for scene files; a non-convex mesh collider is treated as convex, with a log line.
    bool convex = true;

    static void describe(Fields<MeshCollider>& f) {
        describeCollider(f);
        f.field("convex", &MeshCollider::convex).field("points", &MeshCollider::points_);
    }

    [[nodiscard]] const std::vector<Vec3>& convexPoints() const { return points_; }
    void setConvexPoints(std::vector<Vec3> points);

    void created() override;
    [[nodiscard]] WorldBounds bounds() const override;
    [[nodiscard]] std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    [[nodiscard]] bool hasShape() const override { return !points_.empty(); }

  private:
    std::vector<Vec3> points_;
};

}  // namespace ys
