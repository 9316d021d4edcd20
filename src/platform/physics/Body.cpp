/*
 * Carries changes to a body's motion over to the Bullet rigid body that its actor holds.
 * Velocities and impulses go to the rigid body at once, forces add up in the pending fields, and
 * mass, drag, gravity and the kinematic flag are stored here and passed on through applyMotion.
 * While there is no actor, velocities read as zero and pushes are dropped, but the stored settings
 * are kept.
 */
#include "platform/physics/Body.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/world/World.h"

namespace ys {

namespace {
// Bullet takes a mass of 0 to mean a body that never moves, so setMass(0) stores 0.0001 instead.
constexpr float kLightest = 1e-4f;
}

Body::~Body() {
    if (system_ != nullptr) system_->forget(*this);
}

void Body::created() {
    PhysicsSystem::of(world()).add(*this);
}

Vec3 Body::velocity() const {
    return actor_ != nullptr ? fromBullet(actor_->rigid->getLinearVelocity()) : Vec3(0.0f);
}

void Body::setVelocity(const Vec3& velocity) {
    if (actor_ == nullptr || isKinematic_) return;
    actor_->rigid->setLinearVelocity(toBullet(velocity));
    // Bullet does not move a sleeping body, and setting its velocity does not wake it.
    actor_->rigid->activate(true);
}

Vec3 Body::angularVelocity() const {
    return actor_ != nullptr ? fromBullet(actor_->rigid->getAngularVelocity()) : Vec3(0.0f);
}

void Body::setAngularVelocity(const Vec3& velocity) {
    if (actor_ == nullptr || isKinematic_) return;
    actor_->rigid->setAngularVelocity(toBullet(velocity));
    actor_->rigid->activate(true);
}

void Body::setKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (kinematic) {
        // Forces collected for the next step are part of the motion being dropped, so none may be
        // left waiting.
        pendingForce_ = pendingTorque_ = pendingAngularImpulse_ = Vec3(0.0f);
        if (actor_ != nullptr) {
            // Goes straight to the rigid body because setVelocity would refuse: isKinematic_ is
            // already true here.
            actor_->rigid->setLinearVelocity(btVector3(0, 0, 0));
            actor_->rigid->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
    applyMotion();
}

void Body::setUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    applyMotion();
}

void Body::setMass(float mass) {
    mass_ = std::max(mass, kLightest);
    applyMotion();
}

void Body::setDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    applyMotion();
}

void Body::addForce(const Vec3& force, ForceMode mode) {
    if (actor_ == nullptr || isKinematic_) return;
    if (mode == ForceMode::Force) {
        // Several forces given before a step act as their sum: 3 and -1 along x leave 2 pending.
        pendingForce_ += force;
        return;
    }
    actor_->rigid->applyCentralImpulse(toBullet(force));
    actor_->rigid->activate(true);
}

void Body::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (actor_ == nullptr || isKinematic_) return;
    // The centre of mass is the object's origin.
    const Vec3 torque = glm::cross(worldPoint - transform().position(), force);
    if (mode == ForceMode::Force) {
        pendingForce_ += force;
        pendingTorque_ += torque;
        return;
    }
    // The straight part needs only the mass, so it need not wait for the body to enter the world.
    actor_->rigid->applyCentralImpulse(toBullet(force));
    // The turning part needs the inertia of the body's shape, known once it is in the world.
    if (actor_->inWorld) {
        actor_->rigid->applyTorqueImpulse(toBullet(torque));
    } else {
        pendingAngularImpulse_ += torque;
    }
    actor_->rigid->activate(true);
}

void Body::applyMotion() {
    // Before the body has a system and an actor this does nothing, and the new value simply stays
    // in its field.
    if (system_ != nullptr && actor_ != nullptr) system_->applyMotion(*actor_);
}

}  // namespace ys
