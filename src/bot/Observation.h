#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "track/DoorType.h"

namespace ys {

class GameManager;
class GunParentScript;
class SceneObject;
class SingleDoor;
class World;

/// One gate still open ahead of the rig, as the bot sees it.
struct BotGate {
    const SingleDoor* door = nullptr;
    DoorType kind = DoorType::Multiply;
    int number = 1;
    bool month = false;
    /// World x of its centre now (sliding gates move) and the x its trigger covers.
    float x = 0.0f;
    float xMin = 0.0f;
    float xMax = 0.0f;
    /// The z its trigger covers.
    float zMin = 0.0f;
    float zMax = 0.0f;
    /// How far either side of the centre line a sliding gate swings (0 for a gate that never
    /// slid); whether it slides now shows only in its moves from frame to frame.
    float swing = 0.0f;
};

/// Gates at one z, side by side: the rig can take one of them, or pass beside them all when
/// the track leaves room.
struct BotGateRow {
    float z = 0.0f;
    std::vector<BotGate> gates;
    /// Where the rig passes clear of every gate of the row, when it can.
    std::optional<float> clearX;
};

/// What the bot sees of the level after a frame: read-only views of the scene and the numbers a
/// player reads off the screen. Policies decide from this alone, so nothing they do can reach
/// into the game.
struct Observation {
    std::int64_t frame = 0;
    Ticks now = 0;
    const GameManager* level = nullptr;
    const GunParentScript* rig = nullptr;
    /// The level is running (after the start tap, before the win or fail).
    bool running = false;
    bool onFinish = false;
    Vec3 rigPosition{0.0f};
    /// Half the width of the rig's trigger, for passing beside a gate, and the z it covers.
    float rigHalfWidth = 0.4f;
    float rigZMin = 0.0f;
    float rigZMax = 0.0f;
    /// World units the rig runs forward per second.
    float speed = 0.0f;
    /// How far the steered x may go either way, and world units per screen width of drag.
    float xClamp = 0.0f;
    float sensitivity = 1.0f;
    int power = 0;
    int gun = 0;
    /// The finish trigger's z (the end of the progress bar).
    float finishZ = 0.0f;
    /// Open gate rows ahead of the rig, nearest first.
    std::vector<BotGateRow> rowsAhead;
};

/// Room the bot leaves on each side when passing beside a gate.
inline constexpr float kBotClearMargin = 0.15f;

/// Reads the scene as it stands between frames; nothing in it is written.
Observation observe(const World& world);

}  // namespace ys
