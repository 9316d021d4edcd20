#pragma once

namespace ys {

class ComponentRegistry;

/// Registers Body, BoxCollider, SphereCollider, MeshCollider and ConeTwistJoint by those names.
void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace ys
