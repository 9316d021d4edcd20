/*
 * Runs the command line in-process to take screenshots without a window, then loads the PNG files
 * it wrote and checks their size, content and number. Output goes to a temporary folder per test,
 * and the exit code is the first thing checked, since the files mean nothing after a failed run.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "platform/render/Image.h"
#include "support/TempDir.h"

namespace ys {
namespace {

// argv points into the strings of args, so args must not change once the pointers are taken. The
// program name goes first, as argv[0].
int yearshotExitCode(std::vector<std::string> args) {
    args.insert(args.begin(), "yearshot");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    return app::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
}

/// Distinct colours in a coarse grid of the picture: a blank or single-colour frame has one.
std::size_t coloursIn(const Image& image) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < image.height; y += 16)
        for (int x = 0; x < image.width; x += 16) {
            // Packs the channels, scaled to 0 to 255, into one 24-bit key. A 540 by 960 picture
            // gives 34 by 60 samples.
            const Color c = image.pixel(x, y) * 255.0f;
            seen.insert(static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
                        static_cast<std::uint32_t>(c.b));
        }
    return seen.size();
}

TEST(ScreenshotCommand, HeadlessPlayWritesTheShowcaseFrameAsAPortraitPicture) {
    test::TempDir dir;
    // The "shots" folder does not exist yet; the command has to create it.
    const auto file = dir.path() / "shots" / "showcase.png";
    ASSERT_EQ(yearshotExitCode({"--data-dir", dir.path().string(), "--seed", "3", "play", "--headless",
                                "--scene", "Showcase", "--screenshot", file.string(), "--at", "0.5"}),
              0);
    const auto image = loadImage(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 540);
    EXPECT_EQ(image->height, 960);
    EXPECT_GT(coloursIn(*image), 20u) << "a drawn scene, not a cleared screen";
}

TEST(ScreenshotCommand, SeriesWritesOnePicturePerInterval) {
    test::TempDir dir;
    ASSERT_EQ(yearshotExitCode({"--data-dir", dir.path().string(), "play", "--headless", "--scene",
                                "Showcase", "--seconds", "1", "--width", "90", "--height", "160",
                                "--screenshot-dir", dir.path().string(), "--every", "0.25"}),
              0);
    for (const char* name : {"shot-0001.png", "shot-0002.png", "shot-0003.png", "shot-0004.png"}) {
        const auto image = loadImage(dir.path() / name);
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->width, 90) << name;
    }
    // One second at 0.25 s intervals makes four pictures, so a fifth would mean an extra shot at
    // the start or end.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "shot-0005.png"));
}

TEST(ScreenshotCommand, EveryNeedsAFolderAndAtNeedsAFile) {
    // Exit code 2 marks wrong usage.
    EXPECT_EQ(yearshotExitCode({"play", "--headless", "--every", "1"}), 2);
    EXPECT_EQ(yearshotExitCode({"play", "--headless", "--at", "1"}), 2);
}

}  // namespace
}  // namespace ys
