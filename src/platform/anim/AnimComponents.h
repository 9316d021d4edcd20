#pragma once

namespace ys {

class ComponentRegistry;

/// Registers the animation component types: "Animator", "SpringBone".
void registerAnimComponents(ComponentRegistry& registry);

}  // namespace ys
