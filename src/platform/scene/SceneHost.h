#pragma once

namespace ys {

class Assets;
class ComponentRegistry;
class SceneGraph;
class SceneManager;

/// What scene files are built into: the scene graph that takes the built objects, the registry
/// that makes their components, the assets folder they are read from and the scene manager that
/// holds the templates. The World is one; scene loading needs nothing else of it.
class SceneHost {
  public:
    [[nodiscard]] virtual SceneGraph& graph() = 0;
    [[nodiscard]] virtual ComponentRegistry& registry() = 0;
    [[nodiscard]] virtual Assets& assets() = 0;
    [[nodiscard]] virtual SceneManager& scenes() = 0;
    /// Inside a frame a new scene is built at once but swapped in at the frame's end, so the
    /// component that asked is not destroyed under its own feet.
    [[nodiscard]] virtual bool inFrame() const = 0;

  protected:
    ~SceneHost() = default;
};

}  // namespace ys
