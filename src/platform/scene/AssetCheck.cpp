/*
 * Finds faults in asset files by putting them through the building code and collecting its error
 * lines. A path is sorted into folder, build list or object file, and a folder leads back into the
 * same check for each JSON file inside. An object file then goes one of three ways: as a known
 * template, as a whole scene, or as a single declaration. An empty result means nothing was
 * reported.
 */
#include "platform/scene/AssetCheck.h"

#include <algorithm>
#include <memory>

#include "platform/assets/Assets.h"
#include "platform/scene/ObjectBuilder.h"
#include "platform/scene/SceneBuildJob.h"
#include "platform/scene/SceneCheck.h"
#include "platform/scene/SceneHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"

namespace ys {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::vector<fs::path> jsonFilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing folder gives an empty list, not an error.
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the error lines come out in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<std::string> AssetCheck::check(const fs::path& file) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        std::vector<std::string> errors;
        for (const fs::path& inside : jsonFilesUnder(file)) {
            std::vector<std::string> found = check(inside);
            errors.insert(errors.end(), found.begin(), found.end());
        }
        // Different files can report the same line, so repeats are removed over the whole folder.
        removeRepeats(errors);
        return errors;
    }
    if (!fs::is_regular_file(file, ec)) return {world_->assets().displayName(file) + ": no such file"};
    // The file name alone decides, so a build.json in any folder is read as a build list.
    if (file.filename() == "build.json") return checkBuildList(file);
    return checkObjectFile(file);
}

std::vector<std::string> AssetCheck::checkAll() {
    Assets& assets = world_->assets();
    // Going through check() means a missing build list is reported as "no such file", whereas a
    // missing scenes or templates folder adds nothing.
    std::vector<std::string> errors = check(assets.path("build.json"));
    for (const fs::path& folder : {assets.path("scenes"), assets.path("templates")}) {
        for (const fs::path& file : jsonFilesUnder(folder)) {
            std::vector<std::string> found = check(file);
            errors.insert(errors.end(), found.begin(), found.end());
        }
    }
    removeRepeats(errors);
    return errors;
}

std::vector<std::string> AssetCheck::checkBuildList(const fs::path& file) {
    const Assets& assets = world_->assets();
    const std::string display = assets.displayName(file);
    std::vector<std::string> errors;
    const std::vector<std::string> names = Assets::readBuildList(file, display, errors);
    ReadContext ctx(errors, display);
    auto step = ctx.at("scenes");
    std::error_code ec;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The scenes of the list's own folder, which need not be the assets root.
        const fs::path scene = file.parent_path() / "scenes" / (names[i] + ".json");
        // Named, like step above, so that it is still alive when ctx.error runs; an unnamed result
        // would be destroyed at once.
        auto item = ctx.at(i);
        // A name that is not valid is reported even if a file happens to lie at the path it forms.
        if (!Assets::validName(names[i]) || !fs::is_regular_file(scene, ec))
            ctx.error("no scene file " + assets.displayName(scene));
    }
    return errors;
}

std::vector<std::string> AssetCheck::checkObjectFile(const fs::path& file) {
    const std::string display = world_->assets().displayName(file);
    std::vector<std::string> errors;
    std::error_code ec;

    // A template of the assets folder is checked as its users get it: through the cache.
    const fs::path relative = fs::weakly_canonical(file, ec).lexically_relative(
        fs::weakly_canonical(world_->assets().path("templates"), ec));
    // For templates/props/tree.json the relative path is props/tree.json and the template is
    // looked up as props/tree. A file outside the folder gives a path starting with "..". If no
    // template is found, the file is read directly below, which gathers the errors of reading it.
    if (!ec && !relative.empty() && *relative.begin() != ".." && relative.extension() == ".json") {
        if (const Template* t =
                world_->scenes().findTemplate(fs::path(relative).replace_extension().generic_string())) {
            ObjectBuilder(*world_).buildTemplate(*t, errors);
            removeRepeats(errors);
            return errors;
        }
    }

    const Json document = Assets::readJsonFile(file, display, errors);
    if (document.is_discarded()) return errors;
    // A top-level "objects" key is what marks a scene; any other document is taken as one
    // declaration.
    if (document.is_object() && document.contains("objects")) {
        SceneBuildJob build(*world_, display);
        if (!build.setDocument(document)) return build.errors();
        build.finish();
        std::vector<std::string> found = build.errors();
        // The roots are held here so that the objects outlive the scene check, which works on the
        // finished build and is handed the build's errors as its list.
        const std::vector<std::unique_ptr<SceneObject>> roots = build.takeRoots();
        SceneCheck(display, roots, found).run();
        return found;
    }
    ObjectBuilder(*world_).buildDeclaration(document, display, file.stem().string(), errors);
    removeRepeats(errors);
    return errors;
}

}  // namespace ys
