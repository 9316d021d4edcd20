/*
 * Builds fixed-size pools of template copies before the first frame and lends them by name.
 * created publishes this pooler through the static instance, beforeFirstFrame fills
 * poolDictionary_, and SpawnFromPool, hasPool and queue read from it, so until it is filled no
 * name is known. There is no call to give an object back: a borrower simply deactivates it, and
 * the ring hands it out again when its turn comes.
 */
#include "combat/ObjectPooler.h"

#include <algorithm>
#include <set>

#include "platform/core/Log.h"
#include "platform/scene/SceneCheck.h"
#include "platform/scene/Template.h"
#include "platform/world/World.h"

namespace ys {

ObjectPooler* ObjectPooler::instance = nullptr;

namespace {

/// What is wrong with a pool entry, or empty.
std::string poolProblem(const Pool& pool, const std::set<std::string, std::less<>>& earlierNames) {
    // Only the first problem is returned. Callers must add the name to earlierNames after this
    // call, or a pool would count as its own duplicate.
    if (pool.objectName.empty()) return "a pool has no objectName";
    if (earlierNames.contains(pool.objectName)) return "two pools are named \"" + pool.objectName + "\"";
    if (!pool.prefab) return "pool \"" + pool.objectName + "\" has no prefab";
    if (pool.startSpawnAmount < 1)
        return "pool \"" + pool.objectName + "\" has no objects (startSpawnAmount < 1)";
    return {};
}

}  // namespace

void ObjectPooler::created() {
    instance = this;
}

void ObjectPooler::destroyed() {
    // Clears the pointer only if it is still this pooler's, so one created before this one is
    // destroyed stays published.
    if (instance == this) instance = nullptr;
}

void ObjectPooler::beforeFirstFrame() {
    poolDictionary_.clear();
    std::set<std::string, std::less<>> names;
    for (const Pool& pool : pools) {
        const std::string problem = poolProblem(pool, names);
        // Rejected pools are recorded too, so a sound pool that follows a faulty one of the same
        // name is also left out, just as checkScene reports it.
        names.insert(pool.objectName);
        if (!problem.empty()) {
            log::line("ObjectPooler on \"" + object().path() + "\": " + problem + "; it is left out");
            continue;
        }
        Ring ring;
        ring.objects.reserve(static_cast<std::size_t>(pool.startSpawnAmount));
        for (int i = 0; i < pool.startSpawnAmount; ++i) {
            SceneObject& copy = pool.prefab->instantiate(world());
            copy.setActive(false);
            copy.setParent(&object(), true);
            // The ring keeps a bare pointer, so a borrower may deactivate a copy but must not
            // destroy it.
            ring.objects.push_back(&copy);
        }
        poolDictionary_.emplace(pool.objectName, std::move(ring));
    }
}

SceneObject* ObjectPooler::SpawnFromPool(std::string_view name, const Vec3& position, const Quat& rotation) {
    const auto it = poolDictionary_.find(name);
    if (it == poolDictionary_.end() || it->second.objects.empty()) {
        // Names already reported are remembered, so a request repeated with every shot logs a
        // single line.
        if (std::find(reportedNames_.begin(), reportedNames_.end(), name) == reportedNames_.end()) {
            reportedNames_.emplace_back(name);
            log::line("ObjectPooler: no pool named \"" + std::string(name) + "\"; nothing is spawned");
        }
        return nullptr;
    }
    Ring& ring = it->second;
    SceneObject* lent = ring.objects[ring.front];
    // With three objects the front runs 0, 1, 2, 0, so the fourth request gets the first object
    // again. The emptiness test above also keeps this modulo from dividing by zero.
    ring.front = (ring.front + 1) % ring.objects.size();

    if (lent->parent() != nullptr) lent->setParent(nullptr, true);
    lent->setActive(true);
    lent->transform().setPosition(position);
    lent->transform().setRotation(rotation);
    return lent;
}

bool ObjectPooler::hasPool(std::string_view name) const {
    return poolDictionary_.contains(name);
}

std::vector<SceneObject*> ObjectPooler::queue(std::string_view name) const {
    std::vector<SceneObject*> order;
    const auto it = poolDictionary_.find(name);
    if (it == poolDictionary_.end()) return order;
    const Ring& ring = it->second;
    // With three objects and the front at 2, the order is 2, 0, 1.
    for (std::size_t i = 0; i < ring.objects.size(); ++i)
        order.push_back(ring.objects[(ring.front + i) % ring.objects.size()]);
    return order;
}

void ObjectPooler::checkScene(const SceneCheck& check) const {
    std::set<std::string, std::less<>> names;
    for (const Pool& pool : pools) {
        if (const std::string problem = poolProblem(pool, names); !problem.empty())
            check.error(object(), problem);
        names.insert(pool.objectName);
    }
    // A faulty pool still has its name in the set, so it gets its own error above and is not
    // reported as absent as well.
    for (std::string_view effect : kEffectNames)
        if (!names.contains(effect))
            check.error(object(), "no pool named \"" + std::string(effect) + "\", which the game asks for");
}

}  // namespace ys
