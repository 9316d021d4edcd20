#include "platform/core/Transform.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/SceneObject.h"

namespace ys {

Transform* Transform::parent() const {
    SceneObject* p = owner_->parent();
    return p != nullptr ? &p->transform() : nullptr;
}

namespace {

/// `a * b` for two matrices whose last rows are (0, 0, 0, 1), as every transform's are: the
/// terms the full product would add are exact zeros and ones, so it is the same matrix for a
/// quarter of the work. The world matrices of the animated limbs are composed every frame.
Mat4 transformAffineProduct(const Mat4& a, const Mat4& b) {
    const Vec3 a0(a[0]);
    const Vec3 a1(a[1]);
    const Vec3 a2(a[2]);
    Mat4 m;
    for (int i = 0; i < 3; ++i) m[i] = Vec4(a0 * b[i][0] + a1 * b[i][1] + a2 * b[i][2], 0.0f);
    m[3] = Vec4(a0 * b[3][0] + a1 * b[3][1] + a2 * b[3][2] + Vec3(a[3]), 1.0f);
    return m;
}

}  // namespace

Mat4 Transform::localMatrix() const {
    // Translation times rotation times scale, written out: the rotation's columns scaled, then
    // the position.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    Mat4 m;
    m[0] = Vec4(r[0] * localScale_.x, 0.0f);
    m[1] = Vec4(r[1] * localScale_.y, 0.0f);
    m[2] = Vec4(r[2] * localScale_.z, 0.0f);
    m[3] = Vec4(localPosition_, 1.0f);
    return m;
}

void Transform::markStale() {
    stale_ = true;
    inverseStale_ = true;
    ++revision_;
    for (const auto& child : owner_->children()) child->transform().changed();
}

void Transform::refresh() const {
    const Transform* p = parent();
    if (p != nullptr) {
        if (p->stale_) p->refresh();
        world_ = transformAffineProduct(p->world_, localMatrix());
        worldRotation_ = glm::normalize(p->worldRotation_ * localRotation_);
        worldScale_ = p->worldScale_ * localScale_;
    } else {
        world_ = localMatrix();
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    stale_ = false;
}

Mat4 Transform::worldToLocal() const {
    if (stale_) refresh();
    if (inverseStale_) {
        inverse_ = glm::inverse(world_);
        inverseStale_ = false;
    }
    return inverse_;
}

Vec3 Transform::position() const {
    const Transform* p = parent();
    return p != nullptr ? p->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vec3& world) {
    const Transform* p = parent();
    assign(localPosition_, p != nullptr ? p->inverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
    if (stale_) refresh();
    return worldRotation_;
}

void Transform::setRotation(const Quat& world) {
    const Transform* p = parent();
    assign(localRotation_,
           p != nullptr ? glm::normalize(glm::inverse(p->rotation()) * world) : glm::normalize(world));
}

Vec3 Transform::lossyScale() const {
    if (stale_) refresh();
    return worldScale_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocal() * Vec4(world, 1.0f));
}

}  // namespace ys
