/*
 * Loads scenes by name or build index through a SceneBuildJob, whose finished roots stay outside
 * the running scene until the swap, so a broken file leaves that scene as it is. An immediate load
 * runs the job in one go; an asynchronous one is a state machine that endOfFrame steps once per
 * call. Both end in swapIn, where the old objects go and the new roots come in. A later valid load
 * replaces a waiting or running one, so pending_ and async_ are not both set. Templates are cached
 * by file and refreshed in place.
 */
#include "platform/scene/SceneManager.h"

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/SceneGraph.h"
#include "platform/scene/SceneBuildJob.h"
#include "platform/scene/SceneHost.h"

namespace ys {

namespace fs = std::filesystem;
using Json = nlohmann::json;

SceneManager::SceneManager(SceneHost& world) : world_(&world) {}

SceneManager::~SceneManager() = default;

// ---- Scene files ---------------------------------------------------------------------------------

std::optional<std::string> SceneManager::sceneNameAt(int buildIndex) {
    // With three names in the build list, indices 0 to 2 give a name and -1 or 3 give nullopt,
    // which the callers turn into a logged failure.
    const auto& list = world_->assets().buildList();
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= list.size()) return std::nullopt;
    return list[static_cast<std::size_t>(buildIndex)];
}

fs::path SceneManager::sceneFile(std::string_view name) const {
    return world_->assets().path("scenes") / (std::string(name) + ".json");
}

bool SceneManager::sceneExists(std::string_view name, std::string_view caller) {
    // The name is checked first because sceneFile pastes it into a path as it stands.
    if (!Assets::validName(name)) {
        log::line(std::string(caller) + ": \"" + std::string(name) +
                  "\" is a path; a scene is named as the build list names it, such as \"Level1\"");
        return false;
    }
    // With an error code, a file system error counts as "no such file" instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(sceneFile(name), ec)) return true;
    log::line(std::string(caller) + ": no scene \"" + std::string(name) + "\" (no file " +
              world_->assets().displayName(sceneFile(name)) + ")");
    return false;
}

// ---- Loading -------------------------------------------------------------------------------------

bool SceneManager::loadScene(std::string_view name) {
    if (!sceneExists(name, "loadScene")) return false;
    const fs::path file = sceneFile(name);
    SceneBuildJob build(*world_, world_->assets().displayName(file));
    if (build.parse(file)) build.finish();
    if (!build.ok()) {
        for (const std::string& line : build.errors()) log::line(line);
        log::line("loadScene: scene \"" + std::string(name) + "\" not loaded (" +
                  std::to_string(build.errors().size()) + " errors); the current scene stays");
        return false;
    }
    // Only a scene that built without errors gets here, so a failed loadScene leaves a running
    // asynchronous load alone.
    supersedeAsync();
    Ready ready{std::string(name), build.takeRoots()};
    // Inside a frame (or a swap) the caller may be one of the objects about to go.
    if (world_->inFrame() || swapping_) {
        // A second loadScene in the same frame overwrites the first, so the last one wins. The
        // caller gets true although activeSceneName() still gives the old scene until endOfFrame.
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
                  " (the build list has " + std::to_string(world_->assets().buildList().size()) + ")");
        return false;
    }
    return loadScene(*name);
}

// Only registers the request: the file is first read by the next endOfFrame. A scene that does not
// exist gives a handle already done and failed, never null, and leaves any earlier load in place.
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
              " (the build list has " + std::to_string(world_->assets().buildList().size()) + ")");
    auto load = std::make_shared<AsyncLoad>();
    load->done_ = load->failed_ = true;
    return load;
}

bool SceneManager::reloadActiveScene() {
    if (activeName_.empty()) {
        log::line("reloadActiveScene: no scene has been loaded");
        return false;
    }
    // loadScene takes a view, and swapIn assigns activeName_, so the name is copied to keep the
    // view off the string being replaced.
    const std::string name = activeName_;
    return loadScene(name);
}

// Ends the running asynchronous load for good. The flags are set before the manager lets go of the
// handle, so whoever still polls it sees a failed load rather than one that stands still.
void SceneManager::supersedeAsync() {
    if (!async_) return;
    log::line("loadSceneAsync: the load of \"" + async_->scene_ + "\" gives way to a later load");
    async_->done_ = async_->failed_ = true;
    async_->build_.reset();
    async_.reset();
}

void SceneManager::endOfFrame() {
    if (pending_) {
        // pending_ is emptied before the swap, since a hook run by swapIn may call loadScene and
        // fill it again. That load then waits for the next endOfFrame.
        Ready ready = std::move(*pending_);
        pending_.reset();
        swapIn(std::move(ready));
        return;
    }
    if (async_) {
        // advance may reset async_, and the starter may have dropped its handle; this copy keeps
        // the load alive until advance returns.
        const std::shared_ptr<AsyncLoad> load = async_;
        advance(*load);
    }
}

// Takes one step per call: Parse once, Build as often as the roots need, then Swap. A scene with 4
// roots at 2 per frame takes at least four frames.
void SceneManager::advance(AsyncLoad& load) {
    const fs::path file = sceneFile(load.scene_);
    switch (load.stage_) {
        case AsyncLoad::Stage::Parse:
            load.build_ = std::make_unique<SceneBuildJob>(*world_, world_->assets().displayName(file));
            if (!load.build_->parse(file)) return failAsync(load);
            load.progress_ = 0.1f;
            load.stage_ = AsyncLoad::Stage::Build;
            return;
        case AsyncLoad::Stage::Build: {
            SceneBuildJob& build = *load.build_;
            // The count is at least 1 (see setAsyncRootsPerFrame); with 0 the load would stay in
            // this stage forever.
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
            // Errors are judged only here, after finish, so a root that failed in the Build stage
            // does not end the load early.
            if (!load.build_->ok()) return failAsync(load);
            Ready ready{load.scene_, load.build_->takeRoots()};
            load.build_.reset();
            // The load is closed before swapIn runs hooks. Were async_ still set, a hook starting
            // another load would mark this one as failed.
            async_.reset();
            load.progress_ = 1.0f;
            load.done_ = true;
            swapIn(std::move(ready));
            return;
        }
    }
}

// Needs build_ to be set, as the error lines are read from it before it is dropped.
void SceneManager::failAsync(AsyncLoad& load) {
    for (const std::string& line : load.build_->errors()) log::line(line);
    log::line("loadSceneAsync: scene \"" + load.scene_ + "\" not loaded (" +
              std::to_string(load.build_->errors().size()) + " errors); the current scene stays");
    load.build_.reset();
    load.done_ = load.failed_ = true;
    if (async_.get() == &load) async_.reset();
}

void SceneManager::swapIn(Ready ready) {
    // Makes loadScene calls from hooks wait in pending_ instead of starting a second swap inside
    // this one.
    swapping_ = true;
    world_->graph().destroySceneObjects();
    std::vector<SceneObject*> roots;
    roots.reserve(ready.roots.size());
    // Every root joins the scene before any `created` runs, so hooks can find the whole scene.
    for (auto& root : ready.roots) roots.push_back(&world_->graph().addRoot(std::move(root), false));
    activeName_ = ready.name;
    activeIndex_ = world_->assets().buildIndexOf(activeName_);
    ++scenesLoaded_;
    // Name, index and count are already those of the new scene here, so a hook that asks for the
    // active scene, or reloads it, gets this one.
    for (SceneObject* root : roots) world_->graph().bringToLife(*root);
    swapping_ = false;
}

// ---- Templates -----------------------------------------------------------------------------------

const Template* SceneManager::findTemplate(std::string_view name) {
    if (!Assets::validName(name)) return nullptr;
    const fs::path file = world_->assets().path("templates") / (std::string(name) + ".json");
    // Keyed by file, not name: templates handed out stay valid when the assets root changes.
    const std::string key = file.lexically_normal().generic_string();
    // A cached template is returned without looking at the disk; changed files are picked up
    // through rereadTemplates.
    if (auto it = templates_.find(key); it != templates_.end()) return it->second.get();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;

    auto t = std::make_unique<Template>(std::string(name), file, world_->assets().displayName(file));
    // A file that cannot be read is cached too, as Broken, so callers get a template with errors
    // rather than null.
    readDeclaration(*t);
    return templates_.emplace(key, std::move(t)).first->second.get();
}

// Writes into the existing Template, so pointers handed out by findTemplate stay good. Clearing
// errorsLogged_ lets a file that is still broken after a reread be logged once more.
void SceneManager::readDeclaration(Template& t) {
    std::vector<std::string> errors;
    Json declaration = Assets::readJsonFile(t.file_, t.displayFile_, errors);
    t.errorsLogged_ = false;
    if (declaration.is_discarded()) {
        t.state_ = Template::State::Broken;
        t.errors_ = std::move(errors);
        t.declaration_ = Json();
    } else {
        t.state_ = Template::State::Unbuilt;
        t.errors_.clear();
        t.declaration_ = std::move(declaration);
    }
}

std::vector<fs::path> SceneManager::templateFiles() const {
    std::vector<fs::path> files;
    files.reserve(templates_.size());
    for (const auto& [key, t] : templates_) files.push_back(t->file());
    return files;
}

void SceneManager::rereadTemplates() {
    // A template that uses a changed one is broken or not by the new file too, so every state
    // is learnt afresh.
    for (auto& [key, t] : templates_) readDeclaration(*t);
}

}  // namespace ys
