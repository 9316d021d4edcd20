#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/data/JsonText.h"

namespace ys {

/// What `yearshot check` asks of a built scene beyond its single values: a component that
/// needs something of the whole scene (a pool for every name the scene requests) looks for it
/// here and reports what is missing. The scene is built but not live: fields hold the scene
/// file's values and no hook has run.
class SceneCheck {
  public:
    SceneCheck(std::string_view file, const std::vector<std::unique_ptr<SceneObject>>& roots,
               std::vector<std::string>& errors)
        : file_(file), roots_(&roots), errors_(&errors) {}

    /// Every component of type T in the scene, active or not, in hierarchy order.
    template <class T>
    [[nodiscard]] std::vector<const T*> all() const {
        std::vector<const T*> found;
        for (const auto& root : *roots_)
            for (const T* t : root->getComponentsInChildren<T>(Inactive::Include)) found.push_back(t);
        return found;
    }

    /// Reports a problem of `object`'s component: "<file>: <object path>: <message>".
    void error(const SceneObject& object, std::string_view message) const {
        errors_->push_back(oneLine(std::string(file_) + ": " + object.path() + ": " + std::string(message)));
    }

    /// Runs every component's checkScene.
    void run() const {
        for (const auto& root : *roots_)
            root->forEachInHierarchy([this](SceneObject& o) {
                for (const auto& c : o.components()) c->checkScene(*this);
            });
    }

  private:
    std::string_view file_;
    const std::vector<std::unique_ptr<SceneObject>>* roots_;
    std::vector<std::string>* errors_;
};

}  // namespace ys
