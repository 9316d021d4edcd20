#pragma once

#include <string_view>

namespace ys {

class ComponentRegistry;
class SceneObject;
class Template;

/// What a value reader may look up beyond the value itself. Building provides one per file (a
/// FileScope), since object paths are resolved within the file where they are written.
class SceneLookup {
  public:
    SceneLookup() = default;
    virtual ~SceneLookup() = default;
    SceneLookup(const SceneLookup&) = delete;
    SceneLookup& operator=(const SceneLookup&) = delete;

    /// Object at a "/"-separated path within this file's scope, or null.
    [[nodiscard]] virtual SceneObject* findObject(std::string_view path) = 0;
    [[nodiscard]] virtual const Template* findTemplate(std::string_view name) = 0;
    [[nodiscard]] virtual bool hasMaterial(std::string_view name) = 0;
    [[nodiscard]] virtual bool hasPicture(std::string_view name) = 0;
    [[nodiscard]] virtual const ComponentRegistry& registry() const = 0;
};

}  // namespace ys
