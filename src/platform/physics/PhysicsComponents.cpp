/*
 * Adds the five physics component types to the given registry in one chain, each under a string
 * equal to its class name.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/scene/ComponentRegistry.h"

namespace ys {

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<Body>("Body")
        .add<BoxCollider>("BoxCollider")
        .add<SphereCollider>("SphereCollider")
        .add<MeshCollider>("MeshCollider")
        .add<ConeTwistJoint>("ConeTwistJoint");
}

}  // namespace ys
