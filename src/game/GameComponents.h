#pragma once

namespace ys {
class ComponentRegistry;
}

/// Registers every component type of the game, so scene files can name them.
void registerGameComponents(ys::ComponentRegistry& registry);
