#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ys {
class SceneObject;
class World;
}  // namespace ys

namespace ys::app {

/// `play --watch-assets`: reloads the active scene when its file, a template read so far or the
/// materials change on disk. The reloaded scene starts from its beginning; the game clock runs
/// on and the camera keeps its pose. A file that no longer loads leaves the running scene as it
/// is and shows its errors on screen until it is fixed.
class AssetWatch {
  public:
    /// Takes note of the files of the scene loaded in `world`.
    explicit AssetWatch(World& world);
    ~AssetWatch();
    AssetWatch(const AssetWatch&) = delete;
    AssetWatch& operator=(const AssetWatch&) = delete;

    /// After a frame: looks at the files once a second of real time.
    void afterFrame();
    /// Looks at the files now; true when one had changed (and a reload was tried).
    bool poll();

    /// The error lines shown on screen; empty while the files load.
    [[nodiscard]] const std::vector<std::string>& errors() const { return errors_; }
    /// The on-screen error text, or null while there is none.
    [[nodiscard]] SceneObject* overlay() const { return overlay_; }

  private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool exists = false;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    using Stamps = std::map<std::filesystem::path, Stamp>;

    [[nodiscard]] Stamps look() const;
    void reload();
    void showErrors();
    void hideErrors();

    World* world_;
    std::string scene_;
    Stamps stamps_;
    std::vector<std::string> errors_;
    SceneObject* overlay_ = nullptr;
    std::chrono::steady_clock::time_point nextLook_;
};

}  // namespace ys::app
