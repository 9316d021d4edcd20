#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Body.h"
#include "platform/scene/FieldTable.h"

class btConeTwistConstraint;

namespace ys {

class PhysicsSystem;

/// Ties the Body on its object to `connectedBody` at a shared point, like a shoulder: the twist
/// axis may swing within a cone of `swingLimit` degrees and twist by up to `twistLimit` degrees
/// either way. The pose in which both bodies first meet in the physics world is the joint's rest
/// pose. Linked bodies don't collide with each other. Ragdoll templates chain limbs with it.
class ConeTwistJoint : public Component {
  public:
    /// The other limb (an object path in scene files); null ties the body to a fixed point.
    Body* connectedBody = nullptr;
    /// The shared point, in this object's local space.
    Vec3 anchor{0.0f};
    /// The twist axis, in this object's local space.
    Vec3 axis{1.0f, 0.0f, 0.0f};
    float swingLimit = 30.0f;
    float twistLimit = 20.0f;

    static void describe(Fields<ConeTwistJoint>& f) {
        f.field("connectedBody", &ConeTwistJoint::connectedBody,
                "The other limb's body; null ties this one to a fixed point")
            .field("anchor", &ConeTwistJoint::anchor, "The shared point, in this object's local space")
            .field("axis", &ConeTwistJoint::axis, "The twist axis, in this object's local space")
            .field("swingLimit", &ConeTwistJoint::swingLimit,
                   "How far the twist axis may swing from rest, in degrees")
            .field("twistLimit", &ConeTwistJoint::twistLimit,
                   "How far the body may twist about the axis either way, in degrees");
    }

    ConeTwistJoint();
    ~ConeTwistJoint() override;

    void created() override;

  private:
    friend class PhysicsSystem;
    friend class JointSet;

    PhysicsSystem* system_ = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint_;
    Body* builtFor_ = nullptr;
    Body* builtWith_ = nullptr;
    bool inWorld_ = false;
    /// The connected body was destroyed: the joint stays out of the world.
    bool lost_ = false;
};

}  // namespace ys
