/*
 * Finds actors that must not meet: a proxy and its owner, or two bodies one above the other. It
 * climbs from the deeper object to the other's depth and compares, so sibling bodies still meet.
 */
#include "platform/physics/PhysicsActor.h"

#include "platform/core/SceneObject.h"

namespace ys {

namespace {

const Body* bodyOf(const PhysicsActor& actor) {
    return actor.owner != nullptr ? actor.owner->body : actor.body;
}

}  // namespace

bool PhysicsActor::ignores(const PhysicsActor& other) const {
    if (owner == &other || other.owner == this) return true;
    if (bodyOf(*this) == nullptr || bodyOf(other) == nullptr) return false;
    const PhysicsActor& deep = depth >= other.depth ? *this : other;
    const PhysicsActor& shallow = depth >= other.depth ? other : *this;
    const SceneObject* o = deep.object;
    for (int i = deep.depth; i > shallow.depth && o != nullptr; --i) o = o->parent();
    return o == shallow.object;
}

}  // namespace ys
