/*
 * Builds the bot's view of one frame by reading the rig's numbers and the gates still open ahead
 * out of the scene. Gates come in whatever order the tag search gives, are sorted by depth and cut
 * into rows; each row then gets its clear lane, which needs the row's full set of gates. Nothing
 * is kept between calls, so movement shows only to a caller that compares frames.
 */
#include "bot/Observation.h"

#include <algorithm>
#include <cmath>

#include "level/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"
#include "track/SingleDoor.h"

namespace ys {
namespace {

/// Gates closer in z than this stand in one row.
constexpr float kRowDepth = 1.0f;

/// The x in -clamp..clamp farthest from every gate of the row, if the rig fits there.
std::optional<float> clearLane(const std::vector<BotGate>& gates, float clamp, float halfWidth) {
    // Room peaks at an end of the track or midway between two neighbours, so only those x values
    // are tried.
    std::vector<float> candidates{-clamp, clamp};
    std::vector<BotGate> sorted = gates;
    std::sort(sorted.begin(), sorted.end(), [](const BotGate& a, const BotGate& b) { return a.x < b.x; });
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
        candidates.push_back((sorted[i].xMax + sorted[i + 1].xMin) * 0.5f);
    std::optional<float> best;
    float bestRoom = 0.0f;
    for (const float x : candidates) {
        if (x < -clamp || x > clamp) continue;
        float room = 1e9f;
        for (const BotGate& g : gates) {
            // An x within a gate's span counts as -1, which can never pass the room test below.
            const float gap = x < g.xMin ? g.xMin - x : x > g.xMax ? x - g.xMax : -1.0f;
            room = std::min(room, gap);
        }
        // With gates covering -2..-0.5 and 0.5..2, x = 0 has 0.5 of room; a half width of 0.4
        // needs more than 0.55, so that lane is refused. Equal rooms keep the earlier candidate.
        if (room > halfWidth + kBotClearMargin && (!best || room > bestRoom)) {
            best = x;
            bestRoom = room;
        }
    }
    return best;
}

}  // namespace

Observation observe(const World& world) {
    Observation o;
    o.frame = world.frameCount();
    o.now = world.now();
    o.level = GameManager::instance;
    o.rig = GunParentScript::instance;
    // Without a level or rig, running stays false and rowsAhead empty, so the greedy and random
    // policies give no aim.
    if (o.level == nullptr || o.rig == nullptr) return o;
    o.running = o.level->started;
    o.onFinish = o.rig->onFinish;
    const SceneObject& rigObject = o.rig->object();
    o.rigPosition = rigObject.transform().position();
    // A rig without a box collider counts as a point in z and keeps the default half width.
    o.rigZMin = o.rigZMax = o.rigPosition.z;
    if (const Collider* box = rigObject.getComponent<BoxCollider>(); box != nullptr) {
        const WorldBounds bounds = box->bounds();
        o.rigHalfWidth = bounds.size().x * 0.5f;
        o.rigZMin = bounds.min.z;
        o.rigZMax = bounds.max.z;
    }
    o.speed = o.rig->forwardSpeed;
    o.xClamp = o.rig->xClamp;
    o.sensitivity = o.rig->sensitivity;
    o.power = o.rig->currentPower;
    o.gun = o.rig->currentGun;
    if (const SceneObject* finish = o.level->final; finish != nullptr)
        o.finishZ = finish->transform().position().z;

    std::vector<BotGate> gates;
    std::vector<float> zs;
    for (const SceneObject* object : world.findAllWithTag("Door")) {
        const SingleDoor* door = object->getComponent<SingleDoor>();
        const Collider* trigger = object->getComponent<BoxCollider>();
        // A closed pair's doors keep their looks but no longer react.
        if (door == nullptr || trigger == nullptr || !trigger->enabled()) continue;
        const WorldBounds bounds = trigger->bounds();
        // A gate is behind only once the back of the rig is past it: steering for the next row
        // sooner can sweep the rig's tail into it.
        if (bounds.max.z < o.rigZMin) continue;
        BotGate g;
        g.door = door;
        g.kind = door->doorType;
        g.number = door->yearAddInt;
        g.month = door->month;
        g.x = object->transform().position().x;
        g.xMin = bounds.min.x;
        g.xMax = bounds.max.x;
        g.zMin = bounds.min.z;
        g.zMax = bounds.max.z;
        g.swing = std::abs(door->startX);
        gates.push_back(g);
        zs.push_back(bounds.center().z);
    }
    // Indices are sorted rather than gates, so gates and zs stay matched.
    std::vector<std::size_t> order(gates.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return zs[a] < zs[b]; });
    for (const std::size_t i : order) {
        // Depth is measured from the row's first gate, not the previous one: of gates at 10, 10.6
        // and 11.2, the last starts a new row.
        if (o.rowsAhead.empty() || zs[i] - o.rowsAhead.back().z > kRowDepth) {
            BotGateRow row;
            row.z = zs[i];
            o.rowsAhead.push_back(row);
        }
        o.rowsAhead.back().gates.push_back(gates[i]);
    }
    for (BotGateRow& row : o.rowsAhead) row.clearX = clearLane(row.gates, o.xClamp, o.rigHalfWidth);
    return o;
}

}  // namespace ys
