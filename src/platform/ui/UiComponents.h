#pragma once

namespace ys {

class ComponentRegistry;

/// Registers Canvas, UiRect, Text, UiImage and Button under those names.
void registerUiComponents(ComponentRegistry& registry);

}  // namespace ys
