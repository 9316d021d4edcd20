#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ys {

class SceneHost;

/// What `yearshot check` reports for asset files: each one is built exactly as loading would
/// build it, without going live, so a file that checks clean loads clean. Error lines name files
/// as the messages of loading do ("assets/scenes/Level3.json:/objects/4/...: ...").
class AssetCheck {
  public:
    explicit AssetCheck(SceneHost& world) : world_(&world) {}

    /// Error lines for one file (a scene, a template or a build list), or for every JSON file
    /// under a folder.
    std::vector<std::string> check(const std::filesystem::path& file);
    /// Every scene and template under the assets root, and the build list.
    std::vector<std::string> checkAll();

  private:
    /// A build list file: its own errors, then every scene it names that has no file.
    std::vector<std::string> checkBuildList(const std::filesystem::path& file);
    /// A scene, a template, or any other file holding one object declaration.
    std::vector<std::string> checkObjectFile(const std::filesystem::path& file);

    SceneHost* world_;
};

}  // namespace ys
