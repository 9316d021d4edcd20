#include "track/FinalScript.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/world/World.h"

namespace ys {

namespace {

/// Enemies are known here by their registered type name: the finish zone sits below the combat
/// code, which reads the zone's labels, so it cannot name the enemy's class itself.
constexpr std::string_view kEnemyType = "EnemyScript";

}  // namespace

void FinalScript::created() {
    const ComponentRegistry& registry = world().registry();
    // Only what stands on the track when the zone opens fights the finish run; an enemy the
    // designer has switched off stays out of the count.
    object().forEachInHierarchy(
        [&](SceneObject& candidate) {
            for (const auto& component : candidate.components())
                if (registry.nameOf(*component) == kEnemyType) {
                    finalEnemies.push_back(&candidate);
                    break;
                }
        },
        Inactive::Skip);
}

}  // namespace ys
