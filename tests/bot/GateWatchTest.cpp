#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "bot/GateWatch.h"

namespace ys {
namespace {

constexpr float kSwing = 1.2f;
constexpr float kHalfWidth = 1.1f;
constexpr float kFrame = 1.0f / 60.0f;

/// A gate swinging as the scene's sliding gates do: from +swing to -swing and back, one easing-out
/// leg every 1.5 s, starting at +swing.
float swingingX(float t) {
    const int leg = static_cast<int>(t / GateWatch::kLeg);
    const float u = t / GateWatch::kLeg - static_cast<float>(leg);
    const float from = leg % 2 == 0 ? kSwing : -kSwing;
    return from - 2.0f * from * (1.0f - (1.0f - u) * (1.0f - u));
}

/// The watch only keys gates by their door; it never looks at one.
const SingleDoor* door(std::uintptr_t n) {
    return reinterpret_cast<const SingleDoor*>(n * 64);
}

BotGate gateAt(float x, std::uintptr_t id = 1, float z = 40.0f) {
    BotGate g;
    g.door = door(id);
    g.kind = DoorType::Substract;
    g.number = 100;
    g.x = x;
    g.xMin = x - kHalfWidth;
    g.xMax = x + kHalfWidth;
    g.zMin = z - 0.2f;
    g.zMax = z + 0.2f;
    g.swing = kSwing;
    return g;
}

Observation seeing(const BotGate& gate, float rigZ = 30.0f) {
    Observation o;
    o.running = true;
    o.rigPosition = Vec3(0.0f, 1.0f, rigZ);
    o.rigZMin = rigZ - 0.4f;
    o.rigZMax = rigZ + 1.0f;
    o.speed = 8.0f;
    o.xClamp = 2.3f;
    BotGateRow row;
    row.z = (gate.zMin + gate.zMax) * 0.5f;
    row.gates = {gate};
    o.rowsAhead = {row};
    return o;
}

/// The watch after seeing the swing at `t - kFrame` and `t`.
GateWatch watchedAt(float t) {
    GateWatch watch;
    watch.see(seeing(gateAt(swingingX(t - kFrame))));
    watch.see(seeing(gateAt(swingingX(t))));
    return watch;
}

TEST(GateWatch, ForeseesASlidingGateAlongItsSwing) {
    struct Case {
        const char* what;
        float seenAt;
        float ahead;
    };
    const Case cases[]{
        {"early in a leg, to its middle", 0.2f, 0.5f},
        {"in the middle of a leg, to its end", 0.75f, 0.74f},
        {"across the turn at the far side", 1.0f, 1.0f},
        {"on the way back, two turns ahead", 2.0f, 2.9f},
        {"just before a turn", 1.45f, 0.3f},
    };
    for (const Case& c : cases) {
        const GateWatch watch = watchedAt(c.seenAt);
        const float foreseen = watch.xIn(gateAt(swingingX(c.seenAt)), c.ahead);
        EXPECT_NEAR(foreseen, swingingX(c.seenAt + c.ahead), 0.03f) << c.what;
    }
}

TEST(GateWatch, AGateNotSeenMovingStaysWhereItIs) {
    GateWatch watch;
    // Seen once: which way it goes is not known yet.
    watch.see(seeing(gateAt(0.4f)));
    EXPECT_FLOAT_EQ(watch.xIn(gateAt(0.4f), 1.0f), 0.4f);
    // Seen again where it was: a gate that stands still.
    watch.see(seeing(gateAt(0.4f)));
    EXPECT_FLOAT_EQ(watch.xIn(gateAt(0.4f), 1.0f), 0.4f);
    // A gate the watch has never seen.
    EXPECT_FLOAT_EQ(watch.xIn(gateAt(-0.7f, 2), 1.0f), -0.7f);
}

TEST(GateWatch, TheClearLaneStaysClearWhileTheRigPassesASlidingGate) {
    // Seen at moments across a leg, the rig 1.0 to 2.0 s away from the gate.
    for (const float seenAt : {0.1f, 0.6f, 1.2f, 1.7f, 2.6f}) {
        for (const float rigZ : {24.0f, 28.0f, 31.0f}) {
            GateWatch watch;
            watch.see(seeing(gateAt(swingingX(seenAt - kFrame)), rigZ));
            const Observation now = seeing(gateAt(swingingX(seenAt)), rigZ);
            watch.see(now);
            const BotGateRow arriving = watch.rowOnArrival(now, now.rowsAhead.front());
            ASSERT_TRUE(arriving.clearX.has_value()) << "seen at " << seenAt << ", rig at " << rigZ;
            const float x = *arriving.clearX;
            // From the rig's nose reaching the gate to its tail leaving it.
            const float enter = (39.8f - now.rigZMax) / now.speed;
            const float leave = (40.2f - now.rigZMin) / now.speed;
            for (float t = enter; t <= leave; t += 0.01f) {
                const float gap = std::abs(x - swingingX(seenAt + t)) - kHalfWidth;
                EXPECT_GT(gap, now.rigHalfWidth)
                    << "seen at " << seenAt << ", rig at " << rigZ << ", " << t << " s later, lane " << x;
            }
        }
    }
}

TEST(GateWatch, ARowThatStandsStillKeepsTheObservedLane) {
    GateWatch watch;
    Observation now = seeing(gateAt(1.25f));
    now.rowsAhead.front().clearX = -1.3f;
    watch.see(now);
    watch.see(now);
    const BotGateRow arriving = watch.rowOnArrival(now, now.rowsAhead.front());
    ASSERT_TRUE(arriving.clearX.has_value());
    EXPECT_FLOAT_EQ(*arriving.clearX, -1.3f);
    EXPECT_FLOAT_EQ(arriving.gates.front().x, 1.25f);
}

}  // namespace
}  // namespace ys
