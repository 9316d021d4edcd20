#include "platform/scene/SceneManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneCheck.h"
#include "platform/world/World.h"

#ifndef YEARSHOT_SOURCE_ASSETS
#define YEARSHOT_SOURCE_ASSETS "assets"
#endif

namespace ys {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

/// Scene and template names are paths below their folder; nothing may climb out of it.
bool validAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    for (const fs::path& part : fs::path(name))
        if (part == "..") return false;
    return true;
}

std::vector<fs::path> jsonFilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

/// The scene names of a build list file; problems are added to `errors` with their pointers.
std::vector<std::string> readBuildList(const fs::path& file, const std::string& display,
                                       std::vector<std::string>& errors) {
    std::vector<std::string> names;
    const Json document = readJsonFile(file, display, errors);
    if (document.is_discarded()) return names;
    ReadContext ctx(errors, display);
    if (!document.is_object() || !document.contains("scenes")) {
        ctx.expected("{\"scenes\": [scene names]}", document);
        return names;
    }
    for (const auto& [key, value] : document.items()) {
        if (key == "scenes") continue;
        auto step = ctx.at(key);
        ctx.error("unknown key \"" + key + "\" (the build list has scenes)");
    }
    auto step = ctx.at("scenes");
    ValueCodec<std::vector<std::string>>::read(document["scenes"], names, ctx);
    return names;
}

}  // namespace

SceneManager::SceneManager(World& world) : world_(&world), root_(YEARSHOT_SOURCE_ASSETS) {}

SceneManager::~SceneManager() = default;

void SceneManager::setAssetsRoot(fs::path root) {
    root_ = std::move(root);
    buildList_.reset();
    materialsScanned_ = false;
    picturesScanned_ = false;
}

// ---- Build list ----------------------------------------------------------------------------------

const std::vector<std::string>& SceneManager::buildList() {
    if (!buildList_) {
        const fs::path file = root_ / "build.json";
        std::vector<std::string> errors;
        buildList_ = readBuildList(file, displayName(file), errors);
        for (const std::string& line : errors) log::line(line);
    }
    return *buildList_;
}

int SceneManager::buildIndexOf(std::string_view name) {
    const auto& list = buildList();
    auto it = std::find(list.begin(), list.end(), name);
    return it != list.end() ? static_cast<int>(it - list.begin()) : -1;
}

std::optional<std::string> SceneManager::sceneNameAt(int buildIndex) {
    const auto& list = buildList();
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= list.size()) return std::nullopt;
    return list[static_cast<std::size_t>(buildIndex)];
}

fs::path SceneManager::sceneFile(std::string_view name) const {
    return root_ / "scenes" / (std::string(name) + ".json");
}

bool SceneManager::sceneExists(std::string_view name, std::string_view caller) {
    std::error_code ec;
    if (validAssetName(name) && fs::is_regular_file(sceneFile(name), ec)) return true;
    log::line(std::string(caller) + ": no scene \"" + std::string(name) + "\" (no file " +
              displayName(sceneFile(name)) + ")");
    return false;
}

// ---- Loading -------------------------------------------------------------------------------------

bool SceneManager::loadScene(std::string_view name) {
    if (!sceneExists(name, "loadScene")) return false;
    const fs::path file = sceneFile(name);
    SceneBuild build(*world_, displayName(file));
    if (build.parse(file)) build.finish();
    if (!build.ok()) {
        for (const std::string& line : build.errors()) log::line(line);
        log::line("loadScene: scene \"" + std::string(name) + "\" not loaded (" +
                  std::to_string(build.errors().size()) + " errors); the current scene stays");
        return false;
    }
    supersedeAsync();
    Ready ready{std::string(name), build.takeRoots()};
    // Inside a frame (or a swap) the caller may be one of the objects about to go.
    if (world_->inFrame() || swapping_) {
        pending_ = std::move(ready);
    } else {
        swapIn(std::move(ready));
    }
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    const std::optional<std::string> name = sceneNameAt(buildIndex);
    if (!name) {
        log::line("loadScene: no scene with build index " + std::to_string(buildIndex) +
                  " (the build list has " + std::to_string(buildList().size()) + ")");
        return false;
    }
    return loadScene(*name);
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(std::string_view name) {
    auto load = std::make_shared<AsyncLoad>();
    load->scene_ = std::string(name);
    if (!sceneExists(name, "loadSceneAsync")) {
        load->done_ = load->failed_ = true;
        return load;
    }
    supersedeAsync();
    pending_.reset();
    async_ = load;
    return load;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    const std::optional<std::string> name = sceneNameAt(buildIndex);
    if (name) return loadSceneAsync(*name);
    log::line("loadSceneAsync: no scene with build index " + std::to_string(buildIndex) +
              " (the build list has " + std::to_string(buildList().size()) + ")");
    auto load = std::make_shared<AsyncLoad>();
    load->done_ = load->failed_ = true;
    return load;
}

bool SceneManager::reloadActiveScene() {
    if (activeName_.empty()) {
        log::line("reloadActiveScene: no scene has been loaded");
        return false;
    }
    const std::string name = activeName_;
    return loadScene(name);
}

void SceneManager::supersedeAsync() {
    if (!async_) return;
    log::line("loadSceneAsync: the load of \"" + async_->scene_ + "\" gives way to a later load");
    async_->done_ = async_->failed_ = true;
    async_->build_.reset();
    async_.reset();
}

void SceneManager::endOfFrame() {
    if (pending_) {
        Ready ready = std::move(*pending_);
        pending_.reset();
        swapIn(std::move(ready));
        return;
    }
    if (async_) {
        const std::shared_ptr<AsyncLoad> load = async_;
        advance(*load);
    }
}

void SceneManager::advance(AsyncLoad& load) {
    const fs::path file = sceneFile(load.scene_);
    switch (load.stage_) {
        case AsyncLoad::Stage::Parse:
            load.build_ = std::make_unique<SceneBuild>(*world_, displayName(file));
            if (!load.build_->parse(file)) return failAsync(load);
            load.progress_ = 0.1f;
            load.stage_ = AsyncLoad::Stage::Build;
            return;
        case AsyncLoad::Stage::Build: {
            SceneBuild& build = *load.build_;
            build.buildRoots(static_cast<std::size_t>(asyncRootsPerFrame_));
            const std::size_t total = build.rootCount();
            // Building ends at 0.9, below 1, so a loading screen always sees a frame before the swap.
            load.progress_ =
                total == 0 ? 0.9f
                           : 0.1f + 0.8f * static_cast<float>(build.builtCount()) / static_cast<float>(total);
            if (build.builtCount() == total) load.stage_ = AsyncLoad::Stage::Swap;
            return;
        }
        case AsyncLoad::Stage::Swap: {
            load.build_->finish();
            if (!load.build_->ok()) return failAsync(load);
            Ready ready{load.scene_, load.build_->takeRoots()};
            load.build_.reset();
            async_.reset();
            load.progress_ = 1.0f;
            load.done_ = true;
            swapIn(std::move(ready));
            return;
        }
    }
}

void SceneManager::failAsync(AsyncLoad& load) {
    for (const std::string& line : load.build_->errors()) log::line(line);
    log::line("loadSceneAsync: scene \"" + load.scene_ + "\" not loaded (" +
              std::to_string(load.build_->errors().size()) + " errors); the current scene stays");
    load.build_.reset();
    load.done_ = load.failed_ = true;
    if (async_.get() == &load) async_.reset();
}

void SceneManager::swapIn(Ready ready) {
    swapping_ = true;
    world_->destroySceneObjects();
    std::vector<SceneObject*> roots;
    roots.reserve(ready.roots.size());
    // Every root joins the scene before any `created` runs, so hooks can find the whole scene.
    for (auto& root : ready.roots) roots.push_back(&world_->addRoot(std::move(root), false));
    activeName_ = ready.name;
    activeIndex_ = buildIndexOf(activeName_);
    for (SceneObject* root : roots) world_->bringToLife(*root);
    swapping_ = false;
}

// ---- Templates and asset names -------------------------------------------------------------------

const Template* SceneManager::findTemplate(std::string_view name) {
    if (!validAssetName(name)) return nullptr;
    const fs::path file = root_ / "templates" / (std::string(name) + ".json");
    // Keyed by file, not name: templates handed out stay valid when the assets root changes.
    const std::string key = file.lexically_normal().generic_string();
    if (auto it = templates_.find(key); it != templates_.end()) return it->second.get();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;

    auto t = std::make_unique<Template>(std::string(name), file, displayName(file));
    std::vector<std::string> errors;
    Json declaration = readJsonFile(file, t->displayFile_, errors);
    if (declaration.is_discarded()) {
        t->state_ = Template::State::Broken;
        t->errors_ = std::move(errors);
    } else {
        t->declaration_ = std::move(declaration);
    }
    return templates_.emplace(key, std::move(t)).first->second.get();
}

bool SceneManager::hasMaterial(std::string_view name) {
    if (!materialsScanned_) {
        materialsScanned_ = true;
        materials_.reset();
        const fs::path file = root_ / "materials.json";
        std::error_code ec;
        if (fs::is_regular_file(file, ec)) {
            std::vector<std::string> ignored;  // the renderer checks its own file
            const Json document = readJsonFile(file, displayName(file), ignored);
            if (document.is_object()) {
                materials_.emplace();
                for (const auto& [key, value] : document.items()) materials_->insert(key);
            }
        }
    }
    return !materials_ || materials_->contains(name);
}

bool SceneManager::hasPicture(std::string_view name) {
    if (!picturesScanned_) {
        picturesScanned_ = true;
        pictures_.reset();
        const fs::path folder = root_ / "pictures";
        std::error_code ec;
        if (fs::is_directory(folder, ec)) {
            pictures_.emplace();
            for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
                if (!entry.is_regular_file()) continue;
                const fs::path relative = entry.path().lexically_relative(folder);
                pictures_->insert(relative.generic_string());
                pictures_->insert(fs::path(relative).replace_extension().generic_string());
            }
        }
    }
    return !pictures_ || pictures_->contains(name);
}

std::string SceneManager::displayName(const fs::path& file) const {
    std::error_code ec;
    const fs::path absolute = fs::weakly_canonical(file, ec);
    const fs::path root = fs::weakly_canonical(root_, ec);
    const fs::path relative = absolute.lexically_relative(root);
    if (!ec && !relative.empty() && *relative.begin() != "..")
        return (root.filename() / relative).generic_string();
    return file.generic_string();
}

// ---- Checking ------------------------------------------------------------------------------------

std::vector<std::string> SceneManager::check(const fs::path& file) {
    const std::string display = displayName(file);
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        std::vector<std::string> errors;
        for (const fs::path& inside : jsonFilesUnder(file)) {
            std::vector<std::string> found = check(inside);
            errors.insert(errors.end(), found.begin(), found.end());
        }
        removeRepeats(errors);
        return errors;
    }
    if (!fs::is_regular_file(file, ec)) return {display + ": no such file"};

    std::vector<std::string> errors;
    if (file.filename() == "build.json") {
        const std::vector<std::string> names = readBuildList(file, display, errors);
        ReadContext ctx(errors, display);
        auto step = ctx.at("scenes");
        for (std::size_t i = 0; i < names.size(); ++i) {
            const fs::path scene = file.parent_path() / "scenes" / (names[i] + ".json");
            auto item = ctx.at(i);
            if (!validAssetName(names[i]) || !fs::is_regular_file(scene, ec))
                ctx.error("no scene file " + displayName(scene));
        }
        return errors;
    }

    // A template of the assets folder is checked as its users get it: through the cache.
    const fs::path relative =
        fs::weakly_canonical(file, ec).lexically_relative(fs::weakly_canonical(root_ / "templates", ec));
    if (!ec && !relative.empty() && *relative.begin() != ".." && relative.extension() == ".json") {
        if (const Template* t = findTemplate(fs::path(relative).replace_extension().generic_string())) {
            SceneBuilder(*world_).buildTemplate(*t, errors);
            removeRepeats(errors);
            return errors;
        }
    }

    const Json document = readJsonFile(file, display, errors);
    if (document.is_discarded()) return errors;
    if (document.is_object() && document.contains("objects")) {
        SceneBuild build(*world_, display);
        if (!build.setDocument(document)) return build.errors();
        build.finish();
        std::vector<std::string> found = build.errors();
        const std::vector<std::unique_ptr<SceneObject>> roots = build.takeRoots();
        SceneCheck(display, roots, found).run();
        return found;
    }
    SceneBuilder(*world_).buildDeclaration(document, display, file.stem().string(), errors);
    removeRepeats(errors);
    return errors;
}

std::vector<std::string> SceneManager::checkAll() {
    std::vector<std::string> errors = check(root_ / "build.json");
    for (const fs::path& folder : {root_ / "scenes", root_ / "templates"}) {
        for (const fs::path& file : jsonFilesUnder(folder)) {
            std::vector<std::string> found = check(file);
            errors.insert(errors.end(), found.begin(), found.end());
        }
    }
    removeRepeats(errors);
    return errors;
}

}  // namespace ys
