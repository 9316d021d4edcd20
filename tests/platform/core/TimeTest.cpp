#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <limits>

namespace ys {
namespace {

TEST(Ticks, SecondsRoundToTheNearestTickAndStopAtTheEndsOfTheRange) {
    const Ticks most = std::numeric_limits<Ticks>::max();
    const Ticks least = std::numeric_limits<Ticks>::min();
    const struct {
        double seconds;
        Ticks ticks;
    } cases[] = {
        {0.2, 144000},  // not exact in binary, still 12 frames at 60 fps
        {static_cast<double>(0.2f), 144000},
        {-0.5, -360000},
        {1e6, 720'000'000'000},
        // The range ends a little after 1.28e13 s.
        {1.2e13, 8'640'000'000'000'000'000},
        {1.3e13, most},
        {1e300, most},
        {std::numeric_limits<double>::infinity(), most},
        {-1e300, least},
        {-std::numeric_limits<double>::infinity(), least},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ticksFromSeconds(c.seconds), c.ticks) << c.seconds << " s";
}

}  // namespace
}  // namespace ys
