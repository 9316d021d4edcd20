/*
 * Turns the paths and names written in one file into objects and assets while its tree is built. A
 * leading "/" and the kind of file decide where the search for a path starts. A path from the
 * scene's roots that has no roots to search is noted by waitsForScene, and the builder picks the
 * note up with takeWaiting after the read.
 */
#include "platform/scene/FileScope.h"

#include <utility>

#include "platform/assets/Assets.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/SceneHost.h"
#include "platform/scene/SceneManager.h"

namespace ys {

namespace {

// "Room/Door/Panel" splits into the root name "Room" and "Door/Panel" for findChild; "Room" alone
// leaves an empty rest.
SceneObject* findAmongRoots(const FileScope::Roots& roots, std::string_view path) {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty paths and paths with a second leading slash end here.
    if (first.empty()) return nullptr;
    // Roots may share a name; the first whose subtree has the rest of the path wins.
    for (const auto& root : roots) {
        if (root->name() != first) continue;
        if (SceneObject* found = root->findChild(rest)) return found;
    }
    return nullptr;
}

bool fromSceneRoots(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

}  // namespace

FileScope::FileScope(SceneHost& world, const Roots* roots)
    : scenes_(&world.scenes()), assets_(&world.assets()), registry_(&world.registry()), sceneRoots_(roots) {}

FileScope::FileScope(SceneHost& world, SceneObject* root, std::string templateName, const Roots* sceneRoots)
    : scenes_(&world.scenes()),
      assets_(&world.assets()),
      registry_(&world.registry()),
      sceneRoots_(sceneRoots),
      templateFile_(true),
      root_(root),
      templateName_(std::move(templateName)) {}

SceneObject* FileScope::findObject(std::string_view path) {
    if (fromSceneRoots(path))
        return sceneRoots_ != nullptr ? findAmongRoots(*sceneRoots_, path.substr(1)) : nullptr;
    if (templateFile_) return root_ != nullptr ? root_->findChild(path) : nullptr;
    return sceneRoots_ != nullptr ? findAmongRoots(*sceneRoots_, path) : nullptr;
}

bool FileScope::waitsForScene(std::string_view path) {
    if (!fromSceneRoots(path) || sceneRoots_ != nullptr) return false;
    // Stays set until takeWaiting, so one waiting path makes the whole field wait, even when its
    // list names others that were found.
    waiting_ = true;
    return true;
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
