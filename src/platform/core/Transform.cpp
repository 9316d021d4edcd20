#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"

namespace ys {

Transform* Transform::parent() const {
    SceneObject* p = owner_->parent();
    return p != nullptr ? &p->transform() : nullptr;
}

Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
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
        world_ = p->world_ * localMatrix();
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
