#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FileScope.h"
#include "platform/scene/ReadContext.h"

namespace ys {

class SceneManager;
class SceneObject;
class Template;
class SceneHost;

/// Builds object trees from declarations (doc/scene_files.md): detached objects, not live, with
/// every field set and every reference resolved, ready to be handed to the World. Loading and
/// checking share it, so `check` reports exactly what loading would.
class ObjectBuilder {
  public:
    explicit ObjectBuilder(SceneHost& world);

    /// One object declaration (plain or a template use) with its children; `defaultName` names
    /// it when the declaration has no "name" (empty: the name is required). Never null: what
    /// cannot be built becomes an empty placeholder, so the rest of the file is still checked.
    std::unique_ptr<SceneObject> buildObject(const nlohmann::json& decl, ReadContext& ctx, FileScope& scope,
                                             std::string_view defaultName = {});
    /// The references pass over everything the scope collected. A template's scope moves the
    /// fields that wait for the scene's roots to its `forScene`.
    void resolve(FileScope& scope, ReadContext& ctx);
    /// Reads fields a template left for the scene, among `roots`. Errors name the template and
    /// the field, at the pointer where the file of `ctx` uses the template.
    void resolveForScene(std::vector<FileScope::Pending>& fields, const FileScope::Roots& roots,
                         ReadContext& ctx);

    /// A fresh copy of a template's tree, or null when the template is broken (its error lines
    /// are added to `errors`). The first build decides whether the template is broken. Fields
    /// that lead to the scene's roots are added to `forScene`, or left unset without it.
    std::unique_ptr<SceneObject> buildTemplate(const Template& t, std::vector<std::string>& errors,
                                               std::vector<FileScope::Pending>* forScene = nullptr);
    /// A whole template-shaped declaration as its own file: built, then resolved.
    std::unique_ptr<SceneObject> buildDeclaration(const nlohmann::json& decl, const std::string& displayFile,
                                                  std::string_view defaultName,
                                                  std::vector<std::string>& errors,
                                                  std::vector<FileScope::Pending>* forScene = nullptr);

    [[nodiscard]] SceneHost& world() const { return *world_; }
    [[nodiscard]] SceneManager& scenes() const;
    [[nodiscard]] const ComponentRegistry& registry() const { return *registry_; }

  private:
    std::unique_ptr<SceneObject> buildTemplateUse(const nlohmann::json& decl, ReadContext& ctx,
                                                  FileScope& scope);
    void applyProperties(const nlohmann::json& decl, SceneObject& object, ReadContext& ctx, bool withName);
    void buildComponent(const nlohmann::json& decl, SceneObject& object, ReadContext& ctx, FileScope& scope);
    void applyOverride(const nlohmann::json& change, SceneObject& target, std::string_view path,
                       ReadContext& ctx, FileScope& scope);
    void readComponentFields(const nlohmann::json& decl, Component& component, const ComponentType& type,
                             ReadContext& ctx, FileScope& scope);
    /// Reads one field a template left for the scene; errors go to `report` unless it is null.
    void resolveFromTemplate(const FileScope::Pending& field, const FileScope::Roots& roots,
                             ReadContext* report);
    std::unique_ptr<SceneObject> placeholder(const nlohmann::json& decl, std::string_view fallbackName);

    SceneHost* world_;
    const ComponentRegistry* registry_;
};

}  // namespace ys
