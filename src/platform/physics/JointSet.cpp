/*
 * Turns joint components into Bullet constraints and decides at each sync whether they take part
 * in the simulation. A joint handed to add waits until sync finds both bodies in the world, then
 * gets its constraint built and put in. Leaving the world and being destroyed are separate things:
 * remove keeps the constraint, and with it the rest pose, while forget, bodyForgotten and
 * releaseAll destroy it.
 */
#include "platform/physics/JointSet.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/physics/Body.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/PhysicsActor.h"

namespace ys {

JointSet::JointSet(PhysicsSystem& system, BulletWorld& bullet) : system_(&system), bullet_(&bullet) {}

void JointSet::add(ConeTwistJoint& joint) {
    joint.system_ = system_;
    joints_.push_back(&joint);
}

void JointSet::forget(ConeTwistJoint& joint) {
    // Bullet keeps a plain pointer to the constraint, so it leaves the world before it is
    // destroyed. The joint's place stays null until compact.
    remove(joint);
    joint.constraint_.reset();
    std::replace(joints_.begin(), joints_.end(), &joint, static_cast<ConeTwistJoint*>(nullptr));
    joint.system_ = nullptr;
}

void JointSet::bodyForgotten(const Body& body) {
    for (ConeTwistJoint* joint : joints_) {
        if (joint == nullptr) continue;
        if (joint->builtFor_ == &body || joint->builtWith_ == &body) {
            remove(*joint);
            joint->constraint_.reset();
            joint->builtFor_ = joint->builtWith_ = nullptr;
        }
        if (joint->connectedBody == &body) {
            joint->connectedBody = nullptr;
            // A null connectedBody alone would mean a fixed point; lost_ keeps sync from pinning
            // the limb there.
            joint->lost_ = true;
        }
    }
}

void JointSet::remove(ConeTwistJoint& joint) {
    if (!joint.inWorld_) return;
    bullet_->world.removeConstraint(joint.constraint_.get());
    joint.inWorld_ = false;
}

void JointSet::detach(const PhysicsActor& actor) {
    for (ConeTwistJoint* joint : joints_) {
        if (joint == nullptr || !joint->inWorld_) continue;
        const bool touches = (joint->builtFor_ != nullptr && joint->builtFor_->actor_ == &actor) ||
                             (joint->builtWith_ != nullptr && joint->builtWith_->actor_ == &actor);
        if (touches) remove(*joint);
    }
}

void JointSet::build(ConeTwistJoint& joint, Body& own, Body* other) {
    remove(joint);
    btRigidBody& a = *own.actor_->rigid;
    // Bullet bodies have no scale, so the anchor carries it: an anchor at x 0.5 with scale 2 lies
    // 1 from the body's origin.
    const Vec3 scale = own.object().transform().lossyScale();
    const Vec3 axis = glm::length(joint.axis) > 0.0f ? glm::normalize(joint.axis) : Vec3(1.0f, 0.0f, 0.0f);
    // Bullet twists about the frame's x axis.
    const btTransform frameA(shortestArcQuat(btVector3(1, 0, 0), toBullet(axis)),
                             toBullet(joint.anchor * scale));
    if (other != nullptr) {
        btRigidBody& b = *other->actor_->rigid;
        // Both frames describe the same place in the world now, which makes the present pose the
        // rest pose. Unrotated, with a at x 0, b at x 2 and the anchor at 1, frameB lies at -1.
        const btTransform frameB = b.getWorldTransform().inverse() * a.getWorldTransform() * frameA;
        joint.constraint_ = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
    } else {
        joint.constraint_ = std::make_unique<btConeTwistConstraint>(a, frameA);
    }
    // Negative limits count as 0, and the same swing for both spans makes the cone round.
    const float swing = glm::radians(std::max(joint.swingLimit, 0.0f));
    // Bullet's defaults let a thrown limb swing well past its limit and pull the shared point
    // apart; firmer corrections keep ragdolls together.
    joint.constraint_->setLimit(swing, swing, glm::radians(std::max(joint.twistLimit, 0.0f)), 1.0f, 0.9f,
                                1.0f);
    for (int linear = 0; linear < 3; ++linear) joint.constraint_->setParam(BT_CONSTRAINT_ERP, 0.8f, linear);
    joint.builtFor_ = &own;
    joint.builtWith_ = other;
}

void JointSet::sync() {
    const auto inWorld = [this](const Body* b) {
        return b->system_ == system_ && b->actor_ != nullptr && b->actor_->inWorld;
    };
    for (ConeTwistJoint* joint : joints_) {
        if (joint == nullptr) continue;
        // After a build the body is remembered, which spares the component lookup; bodyForgotten
        // clears it again.
        Body* own = joint->builtFor_ != nullptr ? joint->builtFor_ : joint->object().getComponent<Body>();
        Body* other = joint->connectedBody;
        const bool ready = !joint->lost_ && joint->isActiveAndEnabled() && own != nullptr && own != other &&
                           inWorld(own) && (other == nullptr || inWorld(other));
        if (!ready) {
            remove(*joint);
            continue;
        }
        // Built as soon as both bodies are there, so the rest pose is the authored one.
        if (!joint->constraint_ || joint->builtFor_ != own || joint->builtWith_ != other)
            build(*joint, *own, other);
        // Between held limbs there is nothing to solve; the joint acts once a limb is let go.
        const bool acts = own->actor_->dynamic || (other != nullptr && other->actor_->dynamic);
        if (acts && !joint->inWorld_) {
            // The flag turns off collisions between the two linked bodies.
            bullet_->world.addConstraint(joint->constraint_.get(), true);
            joint->inWorld_ = true;
        } else if (!acts) {
            remove(*joint);
        }
    }
}

void JointSet::compact() {
    std::erase(joints_, static_cast<ConeTwistJoint*>(nullptr));
}

void JointSet::releaseAll() {
    for (ConeTwistJoint* joint : joints_) {
        if (joint == nullptr) continue;
        remove(*joint);
        joint->constraint_.reset();
        // Keeps the joint's destructor from calling back into a system that is gone.
        joint->system_ = nullptr;
    }
}

}  // namespace ys
