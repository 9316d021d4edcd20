#include "bot/GateWatch.h"

#include <algorithm>
#include <cmath>

namespace ys {
namespace {

/// Moves smaller than this between two frames are a gate standing still (or turning round).
constexpr float kStill = 1e-4f;
/// Steps of the search for a lane that stays clear of a sliding gate.
constexpr float kLaneStep = 0.05f;
constexpr float kTimeStep = 0.02f;

/// Easing out, as the swing's tween: fast from the start, slowing into the end.
float outQuad(float u) {
    return 1.0f - (1.0f - u) * (1.0f - u);
}

}  // namespace

void GateWatch::see(const Observation& seen) {
    for (const BotGateRow& row : seen.rowsAhead) {
        for (const BotGate& gate : row.gates) {
            auto [it, added] = gates_.try_emplace(gate.door, Track{gate.x, 0});
            if (added) continue;
            Track& track = it->second;
            const float moved = gate.x - track.x;
            if (std::abs(moved) > kStill)
                track.direction = moved > 0.0f ? 1 : -1;
            else if (track.direction != 0 && gate.swing > 0.0f && std::abs(gate.x) >= gate.swing - kStill)
                // At the end of a leg: the next one goes back across.
                track.direction = gate.x > 0.0f ? -1 : 1;
            track.x = gate.x;
        }
    }
}

float GateWatch::xIn(const BotGate& gate, float seconds) const {
    const auto it = gates_.find(gate.door);
    if (it == gates_.end() || it->second.direction == 0 || gate.swing <= 0.0f) return gate.x;
    const float swing = gate.swing;
    float target = static_cast<float>(it->second.direction) * swing;
    // How far into its leg the gate is, from where it stands between the two ends.
    const float done = std::clamp((gate.x + target) / (2.0f * target), 0.0f, 1.0f);
    float u = 1.0f - std::sqrt(1.0f - done);
    float left = std::max(seconds, 0.0f);
    for (;;) {
        const float legLeft = (1.0f - u) * kLeg;
        if (left <= legLeft) {
            u += left / kLeg;
            return -target + 2.0f * target * outQuad(u);
        }
        left -= legLeft;
        target = -target;
        u = 0.0f;
    }
}

BotGateRow GateWatch::rowOnArrival(const Observation& seen, const BotGateRow& row) const {
    if (row.gates.empty() || seen.speed <= 0.0f) return row;
    const float enter = std::max((row.gates.front().zMin - seen.rigZMax) / seen.speed, 0.0f);
    const float leave = std::max((row.gates.front().zMax - seen.rigZMin) / seen.speed, enter);
    BotGateRow arriving = row;
    bool moving = false;
    for (BotGate& gate : arriving.gates) {
        const float shift = xIn(gate, enter) - gate.x;
        moving = moving || std::abs(shift) > kStill;
        gate.x += shift;
        gate.xMin += shift;
        gate.xMax += shift;
    }
    if (!moving) return arriving;

    // The lane with the most room from every gate at every moment the rig is among them.
    arriving.clearX.reset();
    float bestRoom = 0.0f;
    const float need = seen.rigHalfWidth + kBotClearMargin;
    for (float x = -seen.xClamp; x <= seen.xClamp + 1e-4f; x += kLaneStep) {
        float room = 1e9f;
        for (float t = enter; t <= leave + 1e-4f && room > need; t += kTimeStep) {
            for (const BotGate& gate : row.gates) {
                const float centre = xIn(gate, t);
                const float halfWidth = (gate.xMax - gate.xMin) * 0.5f;
                room = std::min(room, std::abs(x - centre) - halfWidth);
            }
        }
        if (room > need && (!arriving.clearX || room > bestRoom)) {
            arriving.clearX = x;
            bestRoom = room;
        }
    }
    return arriving;
}

}  // namespace ys
