#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Template.h"

namespace ys {

class SceneBuildJob;
class SceneObject;
class SceneHost;

/// An asynchronous scene load, polled once per frame by whoever started it.
class AsyncLoad {
  public:
    /// 0 at the request, rising each frame while the scene is read and built, 1 once it replaced
    /// the current scene.
    [[nodiscard]] float progress() const { return progress_; }
    /// The new scene is live, or the load failed or was superseded by a later load.
    [[nodiscard]] bool isDone() const { return done_; }
    /// Done without replacing the current scene (see the log for why).
    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] const std::string& sceneName() const { return scene_; }

  private:
    friend class SceneManager;
    enum class Stage { Parse, Build, Swap };

    std::string scene_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
    Stage stage_ = Stage::Parse;
    std::unique_ptr<SceneBuildJob> build_;
};

/// Scenes and templates from the assets folder (world.assets()): loading a scene now, at the end
/// of the frame or over several frames, and the templates, each read once.
class SceneManager {
  public:
    explicit SceneManager(SceneHost& world);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// Replaces the current scene: every object not kept across loads is destroyed, then the new
    /// scene is built and brought to life. Inside a frame the scene is built at once but the
    /// swap waits for the end of the frame, so the caller is not destroyed under its own feet.
    /// Unknown scenes and broken files are logged and leave the current scene (false).
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    /// Reads and builds the scene over the next frames while the current one keeps running, then
    /// swaps at the end of a frame. A later load of any kind supersedes it.
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    bool reloadActiveScene();
    /// The scene last swapped in; empty before the first load.
    [[nodiscard]] const std::string& activeSceneName() const { return activeName_; }
    /// Its build index, or -1 when it is not in the build list (or nothing is loaded).
    [[nodiscard]] int activeSceneIndex() const { return activeIndex_; }
    /// Scenes swapped in so far: tells a reload apart from the scene it replaced.
    [[nodiscard]] int scenesLoaded() const { return scenesLoaded_; }
    /// Root objects an asynchronous load builds per frame.
    void setAsyncRootsPerFrame(int count) { asyncRootsPerFrame_ = count > 0 ? count : 1; }

    /// The template assets/templates/<name>.json, loaded once; null when there is no such file.
    const Template* findTemplate(std::string_view name);
    /// The files of every template read so far.
    [[nodiscard]] std::vector<std::filesystem::path> templateFiles() const;
    /// Reads every template read so far again from its file, for files changed on disk. The
    /// templates handed out stay valid; their next copies follow the new files.
    void rereadTemplates();

    /// Applies a load waiting for the end of the frame, or advances the asynchronous one.
    void endOfFrame();

  private:
    struct Ready {
        std::string name;
        std::vector<std::unique_ptr<SceneObject>> roots;
    };

    [[nodiscard]] std::filesystem::path sceneFile(std::string_view name) const;
    std::optional<std::string> sceneNameAt(int buildIndex);
    bool sceneExists(std::string_view name, std::string_view caller);
    void supersedeAsync();
    void swapIn(Ready ready);
    void advance(AsyncLoad& load);
    void failAsync(AsyncLoad& load);
    void readDeclaration(Template& t);

    SceneHost* world_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;

    std::string activeName_;
    int activeIndex_ = -1;
    int scenesLoaded_ = 0;
    std::optional<Ready> pending_;
    std::shared_ptr<AsyncLoad> async_;
    int asyncRootsPerFrame_ = 2;
    bool swapping_ = false;
};

}  // namespace ys
