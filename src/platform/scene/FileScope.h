#pragma once

#include <memory>
#include <string>
#include <string_view>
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
/// template file's at its own root. Also collects the fields to read again once the file's tree
/// exists.
class FileScope final : public SceneLookup {
  public:
    /// A scene file's scope: paths start with a root's name.
    FileScope(SceneHost& world, const std::vector<std::unique_ptr<SceneObject>>* roots);
    /// A template file's scope: "" and "." are the root, other paths lead below it.
    FileScope(SceneHost& world, SceneObject* root);

    void setRoot(SceneObject* root) { root_ = root; }

    [[nodiscard]] SceneObject* findObject(std::string_view path) override;
    [[nodiscard]] const Template* findTemplate(std::string_view name) override;
    [[nodiscard]] bool hasMaterial(std::string_view name) override;
    [[nodiscard]] bool hasPicture(std::string_view name) override;
    [[nodiscard]] const ComponentRegistry& registry() const override { return *registry_; }

    /// A field that names objects, read again in the references pass.
    struct Pending {
        void* target;
        const FieldEntry* entry;
        const nlohmann::json* value;
        std::string pointer;
    };
    std::vector<Pending> pending;

  private:
    SceneManager* scenes_;
    Assets* assets_;
    const ComponentRegistry* registry_;
    const std::vector<std::unique_ptr<SceneObject>>* roots_ = nullptr;
    SceneObject* root_ = nullptr;
};

}  // namespace ys
