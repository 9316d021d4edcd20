#pragma once

namespace ys {

class ComponentRegistry;

/// Registers the engine's own component types (physics, rendering, UI...) by their scene names.
void registerPlatformComponents(ComponentRegistry& registry);

}  // namespace ys
