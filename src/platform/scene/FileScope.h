#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/SceneLookup.h"

namespace ys {

class Assets;
class ComponentRegistry;
class SceneManager;
class SceneObject;
struct FieldEntry;
class SceneHost;

/// The names one file can reach while it is built: a scene file's paths start at its roots, a
/// template file's at its own root, and a path starting with "/" at the roots of the scene being
/// built, whichever file holds it. Also collects the fields to read again once the file's tree
/// exists.
class FileScope final : public SceneLookup {
  public:
    using Roots = std::vector<std::unique_ptr<SceneObject>>;

    /// A scene file's scope: paths start with a root's name.
    FileScope(SceneHost& world, const Roots* roots);
    /// A template file's scope: "" and "." are the root, other paths lead below it. Without the
    /// roots of a scene, paths from them wait for the scene that uses the template.
    FileScope(SceneHost& world, SceneObject* root, std::string templateName,
              const Roots* sceneRoots = nullptr);

    void setRoot(SceneObject* root) { root_ = root; }
    [[nodiscard]] SceneObject* root() const { return root_; }
    [[nodiscard]] const std::string& templateName() const { return templateName_; }
    /// The roots of the scene being built, or null while a template is built on its own.
    [[nodiscard]] const Roots* sceneRoots() const { return sceneRoots_; }

    [[nodiscard]] SceneObject* findObject(std::string_view path) override;
    [[nodiscard]] bool waitsForScene(std::string_view path) override;
    [[nodiscard]] const Template* findTemplate(std::string_view name) override;
    [[nodiscard]] bool hasMaterial(std::string_view name) override;
    [[nodiscard]] bool hasPicture(std::string_view name) override;
    [[nodiscard]] const ComponentRegistry& registry() const override { return *registry_; }

    /// Whether a path read since the last call waits for the scene.
    bool takeWaiting() { return std::exchange(waiting_, false); }

    /// A field that names objects, read again in the references pass.
    struct Pending {
        void* target;
        const FieldEntry* entry;
        const nlohmann::json* value;
        std::string pointer;
        /// Set when the value was written in a template file and waits for the scene: the
        /// template's name, and the root of the copy its other paths start from.
        std::string templateName;
        SceneObject* fileRoot = nullptr;
        /// Where the file the value waits in uses that template.
        std::string usePointer;
    };
    std::vector<Pending> pending;
    /// Fields of this template (or of templates it uses) left for the scene that uses it, in the
    /// order they were written.
    std::vector<Pending> forScene;

  private:
    SceneManager* scenes_;
    Assets* assets_;
    const ComponentRegistry* registry_;
    const Roots* sceneRoots_ = nullptr;
    bool templateFile_ = false;
    SceneObject* root_ = nullptr;
    std::string templateName_;
    bool waiting_ = false;
};

}  // namespace ys
