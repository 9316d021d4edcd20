#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace ys {

class SceneObject;
class SceneHost;

/// A reusable object declaration, assets/templates/<name>.json, loaded once by the SceneManager.
/// Every instance is built afresh from the declaration, so instances share nothing.
class Template {
  public:
    Template(std::string name, std::filesystem::path file, std::string displayFile);
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    /// The file as messages name it ("assets/templates/Door.json").
    [[nodiscard]] const std::string& displayFile() const { return displayFile_; }

    /// A new copy, live at once (hooks run for its active objects), as the last child of `parent`
    /// or as a scene root. A broken template logs its errors once and gives an empty object with
    /// the template's name, so callers never need to check. Paths from the scene's roots lead
    /// among the roots of the running scene; those naming nothing are logged once and stay null.
    SceneObject& instantiate(SceneHost& world, SceneObject* parent = nullptr) const;
    /// The same, with the copy's root placed at a world position and rotation.
    SceneObject& instantiate(SceneHost& world, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr) const;

    /// Known once the template has been built: the first build tells.
    [[nodiscard]] bool broken() const { return state_ == State::Broken; }
    /// Error lines of the failed build, empty while the template has not been built or is fine.
    [[nodiscard]] const std::vector<std::string>& errors() const { return errors_; }

  private:
    friend class ObjectBuilder;
    friend class SceneManager;

    enum class State { Unbuilt, Building, Good, Broken };

    std::unique_ptr<SceneObject> buildCopy(SceneHost& world) const;

    std::string name_;
    std::filesystem::path file_;
    std::string displayFile_;
    nlohmann::json declaration_;
    // Builds happen through const pointers handed out by findTemplate; what they learn about
    // the template is cached here.
    mutable State state_ = State::Unbuilt;
    mutable std::vector<std::string> errors_;
    mutable bool errorsLogged_ = false;
    mutable bool sceneErrorsLogged_ = false;
};

}  // namespace ys
