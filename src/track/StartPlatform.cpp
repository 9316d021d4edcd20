#include "track/StartPlatform.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Template.h"
#include "platform/world/World.h"

namespace ys {

namespace {

/// The start area's layer in assets/physics.json: bullets pass through it.
constexpr int kStartAreaLayer = 7;
/// Distance between two pieces along the track.
constexpr float kPieceSpacing = 4.0f;

}  // namespace

void StartPlatform::created() {
    // Inactive objects (and what hangs below them) keep the layer they were authored with.
    object().forEachInHierarchy([](SceneObject& o) { o.setLayer(kStartAreaLayer); }, Inactive::Skip);
}

void StartPlatform::InstantiatePlatforms() {
    if (platformAmount <= 0) return;
    if (!platform) {
        log::once(noTemplateLogged_, "StartPlatform on \"" + object().path() +
                                         "\": no platform template, so no row is laid out");
        return;
    }
    const Vec3 origin = transform().position();
    const Quat rotation = transform().rotation();
    for (int i = 0; i < platformAmount; ++i) {
        const Vec3 at = origin + Vec3(0.0f, 0.0f, kPieceSpacing * static_cast<float>(i));
        SceneObject& piece = platform->instantiate(world(), at, rotation);
        piece.setParent(&object(), true);
        piece.setName("Platform" + std::to_string(i + 1));
    }
}

}  // namespace ys
