#include "platform/anim/SpringBone.h"

#include <cmath>
#include <cstring>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/world/World.h"

namespace ys {

namespace {

/// Length given to the tail of a chain's last bone, which has no child to point at.
constexpr float kStubLength = 0.1f;

Quat parentRotation(const Transform& bone) {
    const Transform* parent = bone.parent();
    return parent != nullptr ? parent->rotation() : Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

/// The rotation taking direction `from` onto direction `to` (both unit length) the short way.
Quat fromTo(const Vec3& from, const Vec3& to) {
    const float d = glm::dot(from, to);
    if (d > 0.999999f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (d < -0.999999f) {
        Vec3 side = glm::cross(Vec3(1, 0, 0), from);
        if (glm::dot(side, side) < 1e-6f) side = glm::cross(Vec3(0, 1, 0), from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(side));
    }
    const Vec3 axis = glm::cross(from, to);
    return glm::normalize(Quat(1.0f + d, axis.x, axis.y, axis.z));
}

bool sameTailBits(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

void SpringBone::captureRest() {
    joints_.assign(bones.size(), Joint{});
    for (std::size_t i = 0; i < bones.size(); ++i) {
        Transform* bone = bones[i];
        if (bone == nullptr) continue;
        Joint& j = joints_[i];
        j.restLocal = bone->localRotation();
        const SceneObject& o = bone->object();
        Vec3 tailWorld;
        if (o.childCount() > 0) {
            tailWorld = o.child(0).transform().position();
        } else {
            const Transform* parent = bone->parent();
            const Vec3 head = bone->position();
            const Vec3 along = parent != nullptr ? head - parent->position() : Vec3(0.0f);
            const float n = glm::length(along);
            tailWorld = head + (n > 1e-6f ? along / n : Vec3(0.0f, -1.0f, 0.0f)) * kStubLength;
        }
        const Vec3 offset = tailWorld - bone->position();
        j.length = glm::length(offset);
        if (j.length < 1e-6f) {
            j.length = kStubLength;
            j.axis = Vec3(0.0f, -1.0f, 0.0f);
        } else {
            // In the bone's rest frame, so the rest direction follows the parent's turns.
            j.axis = glm::inverse(bone->rotation()) * (offset / j.length);
        }
    }
    restCaptured_ = true;
}

void SpringBone::placeTails() {
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        if (bones[i] == nullptr) continue;
        Joint& j = joints_[i];
        j.tail = bones[i]->position() + bones[i]->rotation() * j.axis * j.length;
        j.previousTail = j.tail;
    }
}

void SpringBone::afterFrame() {
    if (!restCaptured_ || joints_.size() != bones.size()) captureRest();
    const std::int64_t frame = world().frameCount();
    bool placed = false;
    if (lastFrame_ != frame - 1) {
        placeTails();
        placed = true;
    }
    lastFrame_ = frame;

    const float dt = world().deltaTime();
    const StepInputs inputs{dt, stiffness, damping, gravity};
    // Bits, not values: a step repeats the last one exactly only on the very same inputs.
    const bool sameInputs = !placed && std::memcmp(&inputs, &lastInputs_, sizeof inputs) == 0;
    lastInputs_ = inputs;
    const float keep = std::exp(-damping * dt);
    // Root first: turning a bone moves the heads of the bones below it.
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        Transform* bone = bones[i];
        if (bone == nullptr) continue;
        Joint& j = joints_[i];
        // At rest, with its own pose and everything above it as the last step left them, a step
        // would give the same tail and set the same rotation again.
        if (sameInputs && j.still && j.steppedBone == bone && j.steppedRevision == bone->worldRevision())
            continue;
        const Vec3 tailBefore = j.tail;
        const Vec3 previousBefore = j.previousTail;
        const Quat restWorld = parentRotation(*bone) * j.restLocal;
        const Vec3 head = bone->position();
        const Vec3 restTail = head + restWorld * j.axis * j.length;

        Vec3 next =
            j.tail + (j.tail - j.previousTail) * keep + ((restTail - j.tail) * stiffness + gravity) * dt * dt;
        Vec3 toTail = next - head;
        const float n = glm::length(toTail);
        toTail = n > 1e-6f ? toTail / n : restWorld * j.axis;
        next = head + toTail * j.length;
        j.previousTail = j.tail;
        j.tail = next;

        bone->setRotation(fromTo(glm::normalize(restWorld * j.axis), toTail) * restWorld);
        j.still = sameTailBits(previousBefore, tailBefore) && sameTailBits(next, tailBefore);
        j.steppedBone = bone;
        j.steppedRevision = bone->worldRevision();
    }
}

}  // namespace ys
