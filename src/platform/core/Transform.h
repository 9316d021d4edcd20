#pragma once

#include <cstdint>
#include <cstring>

#include "platform/core/Math.h"

namespace ys {

class SceneObject;

/// Position, rotation and scale of a scene object relative to its parent. World values are
/// derived through the parent chain and kept until this transform or one above it changes: a
/// frame reads the same world matrices many times (physics, labels, cameras, bones), and most
/// objects do not move.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] SceneObject& object() const { return *owner_; }
    /// The parent's transform, or null for a root object.
    [[nodiscard]] Transform* parent() const;

    [[nodiscard]] const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) { assign(localPosition_, p); }
    [[nodiscard]] const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) { assign(localRotation_, glm::normalize(q)); }
    [[nodiscard]] const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) { assign(localScale_, s); }
    [[nodiscard]] Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { assign(localRotation_, quatFromEuler(degrees)); }

    [[nodiscard]] Vec3 position() const;
    void setPosition(const Vec3& world);
    [[nodiscard]] Quat rotation() const;
    void setRotation(const Quat& world);
    [[nodiscard]] Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    /// World scale, ignoring any shear a rotated parent with uneven scale would add.
    [[nodiscard]] Vec3 lossyScale() const;

    [[nodiscard]] Mat4 localMatrix() const;
    [[nodiscard]] Mat4 localToWorld() const {
        if (stale_) refresh();
        return world_;
    }
    [[nodiscard]] Mat4 worldToLocal() const;
    [[nodiscard]] Vec3 transformPoint(const Vec3& local) const;
    [[nodiscard]] Vec3 inverseTransformPoint(const Vec3& world) const;

    [[nodiscard]] Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    [[nodiscard]] Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    [[nodiscard]] Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    /// Stays the same while neither this transform nor one above it changes or moves to another
    /// parent, so whoever keeps a note of world values can compare this first. Setting a value
    /// to exactly what it was changes nothing.
    [[nodiscard]] std::uint64_t worldRevision() const {
        if (stale_) refresh();
        return revision_;
    }

    /// The world values below here must be derived again: the object moved to another parent.
    void parentChanged() { changed(); }

  private:
    /// An animator or a physics body sets the same pose frame after frame once it holds still;
    /// only a value that differs (in any bit, so -0 replaces 0) makes the world values stale.
    template <class V>
    void assign(V& value, const V& to) {
        if (std::memcmp(&value, &to, sizeof value) == 0) return;
        value = to;
        changed();
    }
    void changed() {
        // Below a stale transform everything is stale already.
        if (!stale_) markStale();
    }
    void markStale();
    /// Derives the world values from the parent's, which it brings up to date first.
    void refresh() const;

    SceneObject* owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    // Derived from the chain above, computed as the uncached reads did, so each is bit for bit
    // what they gave. A transform is never fresh below a stale one.
    mutable bool stale_ = true;
    mutable bool inverseStale_ = true;
    /// Counts the times the world values went stale.
    std::uint64_t revision_ = 0;
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
    mutable Mat4 world_{1.0f};
    mutable Mat4 inverse_{1.0f};
};

}  // namespace ys
