#pragma once

namespace ys {

class ComponentRegistry;

/// Registers the UI's component types (Canvas, UiRect, Text, UiImage, Button ...) under their names.
void registerUiComponents(ComponentRegistry& registry);

}  // namespace ys
