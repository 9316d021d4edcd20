/*
 * Polls the time and size of the active scene's file, the templates read and materials.json, and
 * reloads the scene when one of them differs. afterFrame limits the polling to once a second; poll
 * compares a fresh look with the stored stamps and hands a difference to reload. That one builds
 * the scene as a trial first and replaces the running scene only if the trial reports no errors.
 * errors_ ties the steps together: it feeds the overlay, and while it holds lines poll stays with
 * the same scene. The World must outlive the watch, whose destructor still uses it.
 */
#include "app/AssetWatch.h"

#include <system_error>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneBuildJob.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/world/World.h"

namespace ys::app {

namespace fs = std::filesystem;

namespace {

/// Above the game and its adverts: a designer fixing a file must see why it does not load.
constexpr int kOverlaySortOrder = 30000;
/// More lines than fit on a phone screen only push the first, most useful ones off it.
constexpr std::size_t kShownLines = 12;

// Anchors on the parent's opposite corners with no size difference make the rect follow the
// parent's size.
void fill(SceneObject& object) {
    auto& rect = object.addComponent<UiRect>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.sizeDelta = {0.0f, 0.0f};
}

}  // namespace

// look() reads world_ and scene_, so both must stay declared before stamps_ in the class.
AssetWatch::AssetWatch(World& world)
    : world_(&world),
      scene_(world.scenes().activeSceneName()),
      stamps_(look()),
      nextLook_(std::chrono::steady_clock::now() + std::chrono::seconds(1)) {}

AssetWatch::~AssetWatch() {
    hideErrors();
}

// A file that cannot be read gets a stamp with exists false instead of being left out, so deleting
// or restoring it counts as a change.
AssetWatch::Stamps AssetWatch::look() const {
    Assets& assets = world_->assets();
    std::vector<fs::path> files = world_->scenes().templateFiles();
    if (!scene_.empty()) files.push_back(assets.path("scenes") / (scene_ + ".json"));
    files.push_back(assets.path("materials.json"));
    Stamps stamps;
    for (const fs::path& file : files) {
        Stamp stamp;
        std::error_code ec;
        stamp.time = fs::last_write_time(file, ec);
        if (!ec) stamp.size = fs::file_size(file, ec);
        stamp.exists = !ec;
        stamps[file] = stamp;
    }
    return stamps;
}

void AssetWatch::afterFrame() {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextLook_) return;
    // Counted from now, not from the missed due time, so a long stall is followed by one look and
    // not by several.
    nextLook_ = now + std::chrono::seconds(1);
    poll();
}

bool AssetWatch::poll() {
    // The game moved on to another scene (a won level loads the next): watch that one instead.
    if (world_->scenes().activeSceneName() != scene_ && errors_.empty()) {
        // Name and stamps change together, or the new scene's files would be compared with the old
        // one's.
        scene_ = world_->scenes().activeSceneName();
        stamps_ = look();
        return false;
    }
    const Stamps now = look();
    bool changed = false;
    for (const auto& [file, stamp] : now) {
        // Templates first read since the last look are new to the watch, not changed.
        auto it = stamps_.find(file);
        if (it != stamps_.end() && !(it->second == stamp)) changed = true;
    }
    // Templates that are new here get their first stamp, so their next edit counts.
    stamps_ = now;
    if (!changed) return false;
    reload();
    // The reload read templates the old scene did not use.
    stamps_ = look();
    return true;
}

void AssetWatch::reload() {
    Assets& assets = world_->assets();
    // Names of materials and pictures are read once per folder: the same folder again reads them anew.
    assets.setRoot(fs::path(assets.root()));
    SceneManager& scenes = world_->scenes();
    scenes.rereadTemplates();

    const fs::path file = assets.path("scenes") / (scene_ + ".json");
    {
        // The block ends the trial job before loadScene below builds the scene for real; only the
        // error lines are kept.
        SceneBuildJob build(*world_, assets.displayName(file));
        if (build.parse(file)) build.finish();
        errors_ = build.errors();
    }
    if (!errors_.empty()) {
        for (const std::string& line : errors_) log::line(line);
        log::line("watch-assets: \"" + scene_ + "\" not reloaded (" + std::to_string(errors_.size()) +
                  " errors); the running scene stays");
        showErrors();
        return;
    }

    struct Pose {
        Vec3 position;
        Quat rotation;
        float fieldOfView;
    };
    // Copied by value, because the load may replace the camera; it is looked up again afterwards.
    std::optional<Pose> pose;
    if (const Camera* camera = world_->graph().findComponent<Camera>()) {
        const Transform& t = camera->object().transform();
        pose = Pose{t.position(), t.rotation(), camera->fieldOfView};
    }
    // A load can fail even after a clean trial; the line put in errors_ keeps poll on this scene.
    if (!scenes.loadScene(scene_)) {
        errors_ = {"watch-assets: \"" + scene_ + "\" could not be loaded; see the log"};
        showErrors();
        return;
    }
    hideErrors();
    if (Camera* camera = world_->graph().findComponent<Camera>(); camera != nullptr && pose) {
        Transform& t = camera->object().transform();
        t.setPosition(pose->position);
        t.setRotation(pose->rotation);
        camera->fieldOfView = pose->fieldOfView;
    }
    log::line("watch-assets: reloaded \"" + scene_ + "\"");
}

void AssetWatch::showErrors() {
    std::string message = "Scene not reloaded: " + std::to_string(errors_.size()) +
                          (errors_.size() == 1 ? " error" : " errors") + "\n";
    // With 15 errors, 12 are listed and the last line says "and 3 more".
    for (std::size_t i = 0; i < errors_.size() && i < kShownLines; ++i) message += "\n" + errors_[i];
    if (errors_.size() > kShownLines)
        message += "\n… and " + std::to_string(errors_.size() - kShownLines) + " more in the log";

    // Built once; later failures only replace the text.
    if (overlay_ == nullptr) {
        SceneGraph& graph = world_->graph();
        overlay_ = &graph.createObject("Scene Errors");
        overlay_->addComponent<Canvas>().sortOrder = kOverlaySortOrder;
        // overlay_ is a plain pointer, so a scene load must not destroy the object behind it.
        graph.keepAcrossLoads(*overlay_);
        SceneObject& panel = graph.createObject("Panel", overlay_);
        fill(panel);
        panel.addComponent<UiImage>().color = Color{0.05f, 0.0f, 0.05f, 0.85f};
        SceneObject& text = graph.createObject("Message", &panel);
        fill(text);
        text.getComponent<UiRect>()->sizeDelta = {-60.0f, -120.0f};
        auto& label = text.addComponent<Text>();
        label.fontSize = 30.0f;
        label.color = Color{1.0f, 0.85f, 0.3f, 1.0f};
        label.alignment = TextAnchor::UpperLeft;
        label.wrap = true;
        label.shrinkToFit = true;
    }
    // The path repeats the object names given above; they have to change together.
    overlay_->findChild("Panel/Message")->getComponent<Text>()->text = message;
}

void AssetWatch::hideErrors() {
    if (overlay_ == nullptr) return;
    world_->graph().destroy(*overlay_);
    overlay_ = nullptr;
}

}  // namespace ys::app
