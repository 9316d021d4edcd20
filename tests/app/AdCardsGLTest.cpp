#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "platform/render/Image.h"
#include "support/TempDir.h"

namespace ys {
namespace {

int runYearshot(std::vector<std::string> args) {
    args.insert(args.begin(), "yearshot");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    return app::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
}

/// The banner's placeholder card is a pale strip; the frame behind it is dark.
bool pale(const Color& c) {
    return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
}

/// A pixel of Level1's bottom strip half a second in, right of the banner's text, where the
/// placeholder card lies over the banner frame.
Color stripPixel(const Image& image) {
    const int x = image.width * 9 / 10;
    const int y = image.height - image.height / 20;
    return image.pixel(x, y);
}

TEST(AdCards, HeadlessPicturesShowTheBannerCardOnlyWhenAskedFor) {
    test::TempDir dir;
    test::writeFile(dir / "script.jsonl", "{\"t\":0.1,\"key\":\"Q\"}\n");
    for (const bool cards : {false, true}) {
        SCOPED_TRACE(cards ? "--ad-cards" : "no flag");
        const auto played = dir / (cards ? "played-cards.png" : "played.png");
        std::vector<std::string> play = {"play",         "--headless",    "--scene", "Level1",
                                         "--screenshot", played.string(), "--at",    "0.5"};
        const auto run = dir / (cards ? "run-cards.png" : "run.png");
        std::vector<std::string> scripted = {
            "run",     "--scene", "Level1",       "--input",    (dir / "script.jsonl").string(),
            "--until", "0.6",     "--screenshot", run.string(), "--at",
            "0.5"};
        if (cards) {
            play.push_back("--ad-cards");
            scripted.push_back("--ad-cards");
        }
        ASSERT_EQ(runYearshot(play), 0);
        ASSERT_EQ(runYearshot(scripted), 0);
        for (const auto& file : {played, run}) {
            const auto image = loadImage(file);
            ASSERT_TRUE(image.has_value()) << file;
            EXPECT_EQ(pale(stripPixel(*image)), cards) << file;
        }
    }
}

}  // namespace
}  // namespace ys
