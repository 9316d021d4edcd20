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

    /// Object at a "/"-separated path within this file's scope, or null. A path starting with
    /// "/" leads from the roots of the scene being built, whichever file it is written in.
    [[nodiscard]] virtual SceneObject* findObject(std::string_view path) = 0;
    /// True when `path` leads from the scene's roots and this file is built without a scene (a
    /// template on its own): the value is read again once a scene uses the template.
    [[nodiscard]] virtual bool waitsForScene(std::string_view path) = 0;
    [[nodiscard]] virtual const Template* findTemplate(std::string_view name) = 0;
    [[nodiscard]] virtual bool hasMaterial(std::string_view name) = 0;
    [[nodiscard]] virtual bool hasPicture(std::string_view name) = 0;
    [[nodiscard]] virtual const ComponentRegistry& registry() const = 0;
};

}  // namespace ys
