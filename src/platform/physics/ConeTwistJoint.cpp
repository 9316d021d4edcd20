/*
 * Enters the joint in its world's physics system on creation and takes it out on destruction, if
 * still registered.
 */
#include "platform/physics/ConeTwistJoint.h"

#include "platform/physics/PhysicsActor.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/world/World.h"

namespace ys {

ConeTwistJoint::ConeTwistJoint() = default;

ConeTwistJoint::~ConeTwistJoint() {
    if (system_ != nullptr) system_->forget(*this);
}

void ConeTwistJoint::created() {
    PhysicsSystem::of(world()).add(*this);
}

}  // namespace ys
