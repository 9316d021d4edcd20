#pragma once

#include <cmath>
#include <cstdint>

namespace ys {

/// Engine time in whole ticks. 720000 ticks a second divides evenly by every common frame rate
/// (30, 48, 60, 90, 120, 144, 240), so "wait 0.2 s" at 60 fps is exactly 12 frames, with no drift.
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 720000;

/// Rounds to the nearest tick: 0.2f is not exact in binary, but it must still mean 12 frames at 60 fps.
inline Ticks ticksFromSeconds(double seconds) {
    return static_cast<Ticks>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}

inline constexpr double secondsFromTicks(Ticks ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

inline constexpr Ticks ticksPerFrame(int framesPerSecond) {
    return framesPerSecond > 0 ? kTicksPerSecond / framesPerSecond : kTicksPerSecond / 60;
}

/// The frame clock the engine advances: time now, the frame's number and its length.
struct FrameClock {
    Ticks now = 0;
    Ticks delta = 0;
    std::int64_t frame = 0;
};

}  // namespace ys
