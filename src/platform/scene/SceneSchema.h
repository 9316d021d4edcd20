#pragma once

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"

namespace ys {

/// A JSON Schema (draft-07) of scene and template files (doc/scene_files.md) as the registry's
/// types make them: every component type with its declared fields, their forms, doc texts and
/// defaults. Editors use it to complete names and underline wrong values while a file is typed;
/// the scene reader remains the judge of what it cannot say (paths, template and material names).
nlohmann::json sceneSchema(const ComponentRegistry& registry);

}  // namespace ys
