#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ys {

/// The assets folder: build.json, scenes/, templates/, materials.json, pictures/ and the settings
/// files. Finds files by name below it, reads them, names them in messages, and keeps what is read
/// once per folder (the build list, the material and picture names) until the folder changes.
class Assets {
  public:
    /// The source tree's assets folder.
    Assets();
    explicit Assets(std::filesystem::path root);
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    /// Moves to another folder; everything read from the old one is read again when asked for.
    void setRoot(std::filesystem::path root);
    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

    /// The file at `name` ("settings.json", "scenes/Level3.json") below the root.
    [[nodiscard]] std::filesystem::path path(std::string_view name) const;
    /// A file as messages name it: "assets/scenes/Level3.json" for files under the root, any
    /// other file as given.
    [[nodiscard]] std::string displayName(const std::filesystem::path& file) const;
    /// The JSON file at `name` below the root; on failure adds "<display name>: <why>" to `errors`
    /// and returns a discarded value.
    nlohmann::json readJson(std::string_view name, std::vector<std::string>& errors) const;

    /// Scene names of build.json in order; the position is the build index. Read once; its
    /// errors are logged when it is read.
    const std::vector<std::string>& buildList();
    /// The problems found reading build.json, with their JSON pointers.
    const std::vector<std::string>& buildListErrors();
    /// Build index of a scene, or -1 when it is not in the build list.
    int buildIndexOf(std::string_view name);

    /// Names known to the renderer's files; any name passes while the file or folder is absent,
    /// so a scene can be checked before its art exists.
    bool hasMaterial(std::string_view name);
    bool hasPicture(std::string_view name);

    /// Scene and template names are paths below their folder; nothing may climb out of it.
    [[nodiscard]] static bool validName(std::string_view name);
    /// Reads any JSON file; on failure adds "<displayFile>: <why>" to `errors` and returns a
    /// discarded value.
    static nlohmann::json readJsonFile(const std::filesystem::path& file, const std::string& displayFile,
                                       std::vector<std::string>& errors);
    /// The scene names of a build list file; problems are added to `errors` with their pointers.
    static std::vector<std::string> readBuildList(const std::filesystem::path& file,
                                                  const std::string& displayFile,
                                                  std::vector<std::string>& errors);

  private:
    std::filesystem::path root_;
    std::optional<std::vector<std::string>> buildList_;
    std::vector<std::string> buildListErrors_;
    // Empty after a scan when the file or folder is absent: every name passes then.
    std::optional<std::set<std::string, std::less<>>> materials_;
    std::optional<std::set<std::string, std::less<>>> pictures_;
    bool materialsScanned_ = false;
    bool picturesScanned_ = false;
};

}  // namespace ys
