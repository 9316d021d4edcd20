#pragma once

namespace ys {

class ComponentRegistry;

/// Registers MeshFilter, MeshRenderer, Camera, Light and WorldBend by their scene names.
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace ys
