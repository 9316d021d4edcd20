/*
 * Checks the loop's two timing calculations with plain numbers, without a window or a world.
 */
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/window/RealTimeLoop.h"

namespace ys {
namespace {

TEST(RealTimeLoop, FrameTimeIsClampedAndInWholeTicks) {
    struct Case {
        double seconds;
        Ticks expected;
    };
    // Negative time gives 0, and 3 seconds are cut to the 0.1 passed as the limit.
    const Case cases[] = {{1.0 / 60.0, kTicksPerSecond / 60},
                          {-0.01, 0},
                          {0.1, kTicksPerSecond / 10},
                          {3.0, kTicksPerSecond / 10}};
    for (const Case& c : cases) EXPECT_EQ(realFrameTicks(c.seconds, 0.1), c.expected) << c.seconds;
}

TEST(RealTimeLoop, SleepsOnlyWhatIsLeftOfTheFrame) {
    EXPECT_NEAR(frameSleepSeconds(0.004, 60), 1.0 / 60.0 - 0.004, 1e-12);
    // 50 ms already exceed a 60 Hz frame; a rate of 0 below also means no sleep.
    EXPECT_EQ(frameSleepSeconds(0.05, 60), 0.0);
    EXPECT_EQ(frameSleepSeconds(0.001, 0), 0.0);
}

}  // namespace
}  // namespace ys
