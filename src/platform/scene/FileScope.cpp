#include "platform/scene/FileScope.h"

#include "platform/assets/Assets.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/SceneHost.h"
#include "platform/scene/SceneManager.h"

namespace ys {

FileScope::FileScope(SceneHost& world, const std::vector<std::unique_ptr<SceneObject>>* roots)
    : scenes_(&world.scenes()), assets_(&world.assets()), registry_(&world.registry()), roots_(roots) {}

FileScope::FileScope(SceneHost& world, SceneObject* root)
    : scenes_(&world.scenes()), assets_(&world.assets()), registry_(&world.registry()), root_(root) {}

SceneObject* FileScope::findObject(std::string_view path) {
    if (roots_ == nullptr) return root_ != nullptr ? root_->findChild(path) : nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (first.empty()) return nullptr;
    // Roots may share a name; the first whose subtree has the rest of the path wins.
    for (const auto& root : *roots_) {
        if (root->name() != first) continue;
        if (SceneObject* found = root->findChild(rest)) return found;
    }
    return nullptr;
}

const Template* FileScope::findTemplate(std::string_view name) {
    return scenes_->findTemplate(name);
}

bool FileScope::hasMaterial(std::string_view name) {
    return assets_->hasMaterial(name);
}

bool FileScope::hasPicture(std::string_view name) {
    return assets_->hasPicture(name);
}

}  // namespace ys
