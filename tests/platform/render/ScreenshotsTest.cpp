/*
 * Checks the timing and naming of screenshots by feeding due() the time of each frame and looking
 * at the paths it returns; no picture is drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Time.h"
#include "platform/render/Screenshots.h"

namespace ys {
namespace {

/// Runs 60 fps frames up to `seconds` and lists the file names due, with the frame they came in.
std::vector<std::pair<int, std::string>> run(Screenshots& shots, double seconds) {
    std::vector<std::pair<int, std::string>> out;
    // The slack of 1e-9 keeps a last frame whose time rounds to just above the limit.
    for (int frame = 1; secondsFromTicks(frame * ticksPerFrame(60)) <= seconds + 1e-9; ++frame)
        for (const auto& file : shots.due(secondsFromTicks(frame * ticksPerFrame(60))))
            out.emplace_back(frame, file.filename().string());
    return out;
}

TEST(Screenshots, OneShotComesInTheFrameThatReachesItsTime) {
    Screenshots shots;
    shots.captureAt("out/a.png", 0.2);
    const auto taken = run(shots, 1.0);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].first, 12) << "0.2 s at 60 fps is frame 12";
    EXPECT_TRUE(shots.finished());
}

TEST(Screenshots, SeriesIsNumberedAtEveryInterval) {
    Screenshots shots;
    shots.captureEvery("dir", 0.5);
    // Shots fall due at 0.5, 1.0 and 1.5 s; the next, at 2.0, lies past the run, so the series is
    // not finished.
    const auto taken = run(shots, 1.6);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0], (std::pair<int, std::string>{30, "shot-0001.png"}));
    EXPECT_EQ(taken[1], (std::pair<int, std::string>{60, "shot-0002.png"}));
    EXPECT_EQ(taken[2], (std::pair<int, std::string>{90, "shot-0003.png"}));
    EXPECT_FALSE(shots.finished());
}

TEST(Screenshots, RequestedShotsGoIntoTheSeriesFolderOnce) {
    Screenshots shots;
    // No series folder is set yet, so this request is dropped. The 100 s interval below keeps
    // numbered shots out of the way.
    shots.request("ignored");
    shots.captureEvery("dir", 100.0);
    shots.request("level-1-won");
    const auto first = shots.due(0.1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], std::filesystem::path("dir/level-1-won.png"));
    EXPECT_TRUE(shots.due(0.2).empty());
}

}  // namespace
}  // namespace ys
