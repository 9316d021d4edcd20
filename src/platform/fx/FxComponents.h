#pragma once

namespace ys {

class ComponentRegistry;

/// Registers the effect component types: "ParticleSystem", "Trail".
void registerFxComponents(ComponentRegistry& registry);

}  // namespace ys
