/*
 * Runs the command line with picture output on a small UI scene and checks which frames are
 * written, their size and what they show. The scene's panel grows when its button is tapped, so
 * the count of blue pixels tells whether a picture was taken before or after the tap took effect.
 * A second test covers an output folder that cannot be made and an option used without its
 * partner.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "platform/render/Image.h"
#include "support/TempDir.h"

namespace ys {
namespace {

namespace fs = std::filesystem;

struct FramesRun {
    int code;
    std::string err;
};

// Puts the program name in front, as argv[0], and runs the command in this process; its standard
// output is dropped.
FramesRun framesCommand(std::vector<std::string> args) {
    args.insert(args.begin(), "yearshot");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    // Braced initialisers are evaluated from left to right, so the command has filled err before
    // its text is read.
    return {app::runCli(static_cast<int>(argv.size()), argv.data(), out, err), err.str()};
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory lists its entries in no fixed order. The zero-padded numbers make name order the
    // same as frame order.
    std::sort(names.begin(), names.end());
    return names;
}

/// The pixels of the Tap scene's blue panel, which the button's tap makes four times wider.
int panelPixels(const Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Color c = image.pixel(x, y);
            // Only strong blue with little red and green counts, so white, grey and other light
            // colours are left out.
            n += c.b > 0.5f && c.r < 0.3f && c.g < 0.3f ? 1 : 0;
        }
    return n;
}

TEST(RunFrames, WriteEveryNthFrameNamedByItsNumberAsItWasDrawn) {
    test::TempDir dir;
    const fs::path frames = dir / "frames";
    // The tap on the button presses in frame 30 and releases in frame 31, where the panel grows.
    const FramesRun r =
        framesCommand({"--assets", YEARSHOT_FIXTURES "/ui", "run", "--scene", "Tap", "--input",
                       YEARSHOT_FIXTURES "/cli/tap.jsonl", "--width", "540", "--height", "960", "--until",
                       "0.75", "--frames", frames.string(), "--frame-every", "10"});
    ASSERT_EQ(r.code, 0) << r.err;
    // At 60 frames a second 0.75 s is 45 frames, so every tenth gives 10, 20, 30 and 40. Stopping
    // on a mismatch also ensures the four entries indexed below.
    ASSERT_EQ(filesIn(frames), (std::vector<std::string>{"frame-000010.png", "frame-000020.png",
                                                         "frame-000030.png", "frame-000040.png"}));
    std::vector<int> panel;
    for (const std::string& name : filesIn(frames)) {
        const auto image = loadImage(frames / name);
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->width, 540) << name;
        EXPECT_EQ(image->height, 960) << name;
        panel.push_back(panelPixels(*image));
    }
    // With no blue found at all, the equalities below would hold for nothing.
    EXPECT_GT(panel[0], 0);
    EXPECT_EQ(panel[1], panel[0]);
    EXPECT_EQ(panel[2], panel[0]) << "frame 30 is drawn before the release grows the panel";
    EXPECT_GT(panel[3], 4 * panel[2]);
}

TEST(RunFrames, AFolderThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    test::TempDir dir;
    // A plain file stands where the parent folder should be, so creating a folder beneath it fails
    // whatever the user's permissions.
    const fs::path blocker = dir / "file";
    test::writeFile(blocker, "");
    const FramesRun r =
        framesCommand({"--assets", YEARSHOT_FIXTURES "/ui", "run", "--scene", "Tap", "--input",
                       YEARSHOT_FIXTURES "/cli/tap.jsonl", "--frames", (blocker / "frames").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, ::testing::HasSubstr("cannot write pictures into"));
    // Here --frame-every comes without --frames, which is wrong usage and exits with 2, not the 1
    // of a failed write.
    EXPECT_EQ(framesCommand({"run", "--scene", "Tap", "--input", "x.jsonl", "--frame-every", "2"}).code, 2);
}

}  // namespace
}  // namespace ys
