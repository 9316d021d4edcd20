#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/FileScope.h"
#include "platform/scene/ObjectBuilder.h"
#include "platform/scene/ReadContext.h"

namespace ys {

class SceneObject;
class SceneHost;

/// One scene file on its way to being loaded or checked, possibly a few roots per frame (an
/// asynchronous load): parse, build the roots, then resolve the references once every root exists.
class SceneBuildJob {
  public:
    SceneBuildJob(SceneHost& world, std::string displayFile);
    SceneBuildJob(const SceneBuildJob&) = delete;
    SceneBuildJob& operator=(const SceneBuildJob&) = delete;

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
    ObjectBuilder builder_;
    std::string displayFile_;
    nlohmann::json document_;
    const nlohmann::json* objects_ = nullptr;
    std::vector<std::string> errors_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    FileScope scope_;
    ReadContext ctx_;
};

}  // namespace ys
