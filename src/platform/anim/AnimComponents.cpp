/*
 * Binds each animation component's C++ type to its scene name through chained calls on the
 * caller's registry.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/Animator.h"
#include "platform/anim/SpringBone.h"
#include "platform/scene/ComponentRegistry.h"

namespace ys {

void registerAnimComponents(ComponentRegistry& registry) {
    registry.add<Animator>("Animator").add<SpringBone>("SpringBone");
}

}  // namespace ys
