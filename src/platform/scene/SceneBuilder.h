#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/ReadContext.h"

namespace ys {

class SceneManager;
class SceneObject;
class Template;
class World;

/// The names one file can reach: a scene file's paths start at its roots, a template file's at
/// its own root. Also collects the fields to read again once the file's tree exists.
class BuildScope final : public SceneLookup {
  public:
    /// A scene file's scope: paths start with a root's name.
    BuildScope(SceneManager& scenes, const ComponentRegistry& registry,
               const std::vector<std::unique_ptr<SceneObject>>* roots);
    /// A template file's scope: "" and "." are the root, other paths lead below it.
    BuildScope(SceneManager& scenes, const ComponentRegistry& registry, SceneObject* root);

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
    const ComponentRegistry* registry_;
    const std::vector<std::unique_ptr<SceneObject>>* roots_ = nullptr;
    SceneObject* root_ = nullptr;
};

/// Builds object trees from declarations (doc/scene_files.md): detached objects, not live, with
/// every field set and every reference resolved, ready to be handed to the World. Loading and
/// checking share it, so `check` reports exactly what loading would.
class SceneBuilder {
  public:
    explicit SceneBuilder(World& world);

    /// One object declaration (plain or a template use) with its children; `defaultName` names
    /// it when the declaration has no "name" (empty: the name is required). Never null: what
    /// cannot be built becomes an empty placeholder, so the rest of the file is still checked.
    std::unique_ptr<SceneObject> buildObject(const nlohmann::json& decl, ReadContext& ctx, BuildScope& scope,
                                             std::string_view defaultName = {});
    /// The references pass over everything the scope collected.
    void resolve(BuildScope& scope, ReadContext& ctx);

    /// A fresh copy of a template's tree, or null when the template is broken (its error lines
    /// are added to `errors`). The first build decides whether the template is broken.
    std::unique_ptr<SceneObject> buildTemplate(const Template& t, std::vector<std::string>& errors);
    /// A whole template-shaped declaration as its own file: built, then resolved.
    std::unique_ptr<SceneObject> buildDeclaration(const nlohmann::json& decl, const std::string& displayFile,
                                                  std::string_view defaultName,
                                                  std::vector<std::string>& errors);

    [[nodiscard]] World& world() const { return *world_; }
    [[nodiscard]] SceneManager& scenes() const;
    [[nodiscard]] const ComponentRegistry& registry() const { return *registry_; }

  private:
    std::unique_ptr<SceneObject> buildTemplateUse(const nlohmann::json& decl, ReadContext& ctx,
                                                  BuildScope& scope);
    void applyProperties(const nlohmann::json& decl, SceneObject& object, ReadContext& ctx, bool withName);
    void buildComponent(const nlohmann::json& decl, SceneObject& object, ReadContext& ctx, BuildScope& scope);
    void applyOverride(const nlohmann::json& change, SceneObject& target, std::string_view path,
                       ReadContext& ctx, BuildScope& scope);
    void readComponentFields(const nlohmann::json& decl, Component& component, const ComponentType& type,
                             ReadContext& ctx, BuildScope& scope);
    std::unique_ptr<SceneObject> placeholder(const nlohmann::json& decl, std::string_view fallbackName);

    World* world_;
    const ComponentRegistry* registry_;
};

/// A scene file being built, possibly a few roots per frame: parse, build the roots, then
/// resolve the references once every root exists.
class SceneBuild {
  public:
    SceneBuild(World& world, std::string displayFile);
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    /// Reads and checks the document's outline; false (with errors) when nothing can be built.
    bool parse(const std::filesystem::path& file);
    bool setDocument(nlohmann::json document);

    [[nodiscard]] std::size_t rootCount() const { return objects_ != nullptr ? objects_->size() : 0; }
    [[nodiscard]] std::size_t builtCount() const { return roots_.size(); }
    void buildRoots(std::size_t count);
    /// Builds what is left and resolves the references.
    void finish();

    [[nodiscard]] const std::vector<std::string>& errors() const { return errors_; }
    [[nodiscard]] bool ok() const { return errors_.empty(); }
    std::vector<std::unique_ptr<SceneObject>> takeRoots() { return std::move(roots_); }

  private:
    SceneBuilder builder_;
    std::string displayFile_;
    nlohmann::json document_;
    const nlohmann::json* objects_ = nullptr;
    std::vector<std::string> errors_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    BuildScope scope_;
    ReadContext ctx_;
};

/// Reads a JSON file; on failure adds "<displayFile>: <why>" to `errors` and returns discarded.
nlohmann::json readJsonFile(const std::filesystem::path& file, const std::string& displayFile,
                            std::vector<std::string>& errors);

/// Removes repeated lines, keeping the first of each (a broken template used twice reports once).
void removeRepeats(std::vector<std::string>& lines);

}  // namespace ys
