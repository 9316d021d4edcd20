/*
 * Turns one scene document into a list of root objects, in stages that share one error list. parse
 * passes the JSON to setDocument, which must succeed before buildRoots has anything to build.
 * buildRoots can be called repeatedly, and finish completes the rest and resolves references.
 */
#include "platform/scene/SceneBuildJob.h"

#include "platform/assets/Assets.h"
#include "platform/scene/SceneHost.h"

namespace ys {

using Json = nlohmann::json;

SceneBuildJob::SceneBuildJob(SceneHost& world, std::string displayFile)
    : builder_(world),
      displayFile_(std::move(displayFile)),
      scope_(world, &roots_),
      ctx_(errors_, displayFile_, &scope_) {}

bool SceneBuildJob::parse(const std::filesystem::path& file) {
    Json document = Assets::readJsonFile(file, displayFile_, errors_);
    if (document.is_discarded()) return false;
    return setDocument(std::move(document));
}

bool SceneBuildJob::setDocument(Json document) {
    document_ = std::move(document);
    if (!document_.is_object() || !document_.contains("objects")) {
        ctx_.expected("a scene {\"objects\": [...]}", document_);
        return false;
    }
    for (const auto& [key, value] : document_.items()) {
        // An unknown key adds an error but does not stop the build, so later errors are reported
        // too.
        if (key == "objects") continue;
        auto step = ctx_.at(key);
        ctx_.error("unknown key \"" + key + "\" (a scene has objects)");
    }
    const Json& objects = document_["objects"];
    if (!objects.is_array()) {
        auto step = ctx_.at("objects");
        ctx_.expected("a list of objects", objects);
        return false;
    }
    // Points into document_, which must stay unchanged while roots are built.
    objects_ = &objects;
    return true;
}

void SceneBuildJob::buildRoots(std::size_t count) {
    if (objects_ == nullptr) return;
    auto step = ctx_.at("objects");
    for (std::size_t done = 0; done < count && roots_.size() < objects_->size(); ++done) {
        // The number of roots built is also the next index: with 3 of 5 built, a count of 4 adds
        // only 2.
        const std::size_t i = roots_.size();
        auto item = ctx_.at(i);
        roots_.push_back(builder_.buildObject((*objects_)[i], ctx_, scope_));
    }
}

void SceneBuildJob::finish() {
    buildRoots(rootCount());
    builder_.resolve(scope_, ctx_);
    removeRepeats(errors_);
}

}  // namespace ys
