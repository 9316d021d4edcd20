#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ys {

/// Engine time in whole ticks. 720000 ticks a second divides evenly by every common frame rate
/// (30, 48, 60, 90, 120, 144, 240), so "wait 0.2 s" at 60 fps is exactly 12 frames, with no drift.
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 720000;

/// Rounds to the nearest tick: 0.2f is not exact in binary, but it must still mean 12 frames at 60 fps.
/// Times beyond the tick range (about 400 000 years) stop at its ends and NaN is 0: rounding them
/// would give whatever the conversion happens to give, often the most negative tick, which is
/// "long ago" to every deadline.
inline Ticks ticksFromSeconds(double seconds) {
    const double ticks = seconds * static_cast<double>(kTicksPerSecond);
    // 2^63 as a double: the first value past the largest tick.
    constexpr double kBeyond = 9223372036854775808.0;
    if (std::isnan(ticks)) return 0;
    if (ticks >= kBeyond) return std::numeric_limits<Ticks>::max();
    if (ticks <= -kBeyond) return std::numeric_limits<Ticks>::min();
    return static_cast<Ticks>(std::llround(ticks));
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
