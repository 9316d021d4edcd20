// The quality tier: from the GL's renderer string, from frame times, or as asked.
#include <gtest/gtest.h>

#include "platform/render/RenderQuality.h"

namespace ys {
namespace {

TEST(RenderQuality, SoftwareRenderersStartLow) {
    struct Case {
        const char* renderer;
        RenderQuality tier;
    };
    // A shared word does not settle the tier: Mesa appears in a Low name, with swrast, and in a
    // High one, with an Intel GPU. The names of hardware GPUs all get High.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", RenderQuality::Low},
        {"softpipe", RenderQuality::Low},
        {"Google SwiftShader", RenderQuality::Low},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
         RenderQuality::Low},
        {"Microsoft Basic Render Driver", RenderQuality::Low},
        {"GDI Generic", RenderQuality::Low},
        {"Mesa X11 swrast", RenderQuality::Low},
        {"Mali-G57", RenderQuality::High},
        {"Adreno (TM) 640", RenderQuality::High},
        {"Apple M1", RenderQuality::High},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RenderQuality::High},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", RenderQuality::High},
        {"", RenderQuality::High},
    };
    for (const Case& c : cases) EXPECT_EQ(tierForGlRenderer(c.renderer), c.tier) << '"' << c.renderer << '"';
}

TEST(RenderQuality, TheFlagNamesEachQuality) {
    EXPECT_EQ(parseQuality("low"), RenderQuality::Low);
    EXPECT_EQ(parseQuality("high"), RenderQuality::High);
    EXPECT_EQ(parseQuality("auto"), RenderQuality::Auto);
    // An unknown word gives no value rather than falling back to Auto, so a caller can tell a bad
    // flag from a chosen one.
    EXPECT_EQ(parseQuality("medium"), std::nullopt);
    EXPECT_EQ(parseQuality(""), std::nullopt);
}

TEST(RenderQuality, LowDropsTheSmoothingAndTheShadowMapHalvesTheSceneAndCoarsensShapes) {
    const QualitySettings low = settingsOf(RenderQuality::Low);
    const QualitySettings high = settingsOf(RenderQuality::High);
    // One sample or fewer means no multisampling, on either tier.
    EXPECT_LE(low.samples, 1);
    EXPECT_LE(high.samples, 1) << "smoothed in one pass instead";
    EXPECT_TRUE(high.smoothEdges);
    EXPECT_FALSE(low.smoothEdges) << "the stretch softens its edges already";
    EXPECT_GT(low.shapeError, high.shapeError);
    EXPECT_EQ(high.smallestPixels, 0.0f) << "the high tier draws every shape in view";
    EXPECT_GT(low.smallestPixels, 0.0f);
    EXPECT_EQ(low.shadowSize, 0);
    EXPECT_TRUE(low.blobShadows) << "discs on the ground instead";
    EXPECT_GT(high.shadowSize, 0);
    EXPECT_FALSE(high.blobShadows);
    EXPECT_FLOAT_EQ(low.sceneScale, 0.5f);
    EXPECT_FLOAT_EQ(high.sceneScale, 1.0f);
}

// About 16.7 ms and 50 ms a frame, one on each side of what the watch counts as slow.
constexpr double kFast = 1.0 / 60.0;
constexpr double kSlow = 1.0 / 20.0;

TEST(FrameTimeWatch, ASecondOfSlowFramesIsSlowAndAFewHitchesAreNot) {
    struct Case {
        const char* what;
        int slowFrames;  // of one window, the rest fast
        bool slow;
    };
    // The limit lies around half a window: one frame under half is not slow, two over is. Those
    // two counts are taken from kWindow, so they follow it if its length changes.
    const Case cases[] = {
        {"all fast", 0, false},
        {"a few hitches", 5, false},
        {"just under half slow", FrameTimeWatch::kWindow / 2 - 1, false},
        {"most slow", FrameTimeWatch::kWindow / 2 + 2, true},
        {"all slow", FrameTimeWatch::kWindow, true},
    };
    for (const Case& c : cases) {
        // A new watch for each case, so no frame times carry over.
        FrameTimeWatch watch;
        bool slow = false;
        for (int i = 0; i < FrameTimeWatch::kWindow; ++i) {
            // The slow frames come first in the window. Each add before the last must answer
            // false, so what is left in slow after the loop is the verdict on the whole window.
            slow = watch.add(i < c.slowFrames ? kSlow : kFast);
            const bool windowDone = i + 1 == FrameTimeWatch::kWindow;
            ASSERT_TRUE(windowDone || !slow) << c.what << ": no verdict before a full window";
        }
        EXPECT_EQ(slow, c.slow) << c.what;
    }
}

TEST(QualityChoice, AutoDropsToLowAfterASecondOfSlowFramesAndStaysThere) {
    QualityChoice choice;
    choice.choose(RenderQuality::Auto, "Mali-G57");
    ASSERT_EQ(choice.tier(), RenderQuality::High);
    for (int i = 0; i < 3 * FrameTimeWatch::kWindow; ++i) EXPECT_FALSE(choice.noteFrameTime(kFast));
    EXPECT_EQ(choice.tier(), RenderQuality::High) << "fast frames keep the tier";

    int dropped = 0;
    // Slow frames go on from this loop into the next, so the drop may come at any point there. The
    // counter adds up the calls that returned true, which must be just the one that lowered the
    // tier.
    for (int i = 0; i < FrameTimeWatch::kWindow / 2; ++i) dropped += choice.noteFrameTime(kSlow) ? 1 : 0;
    EXPECT_EQ(choice.tier(), RenderQuality::High) << "half a second of slow frames is not yet sustained";
    for (int i = 0; i < FrameTimeWatch::kWindow; ++i) dropped += choice.noteFrameTime(kSlow) ? 1 : 0;
    EXPECT_EQ(choice.tier(), RenderQuality::Low);
    EXPECT_EQ(dropped, 1) << "the drop is reported once";

    for (int i = 0; i < 3 * FrameTimeWatch::kWindow; ++i) choice.noteFrameTime(kFast);
    EXPECT_EQ(choice.tier(), RenderQuality::Low) << "fast frames at low do not raise it again";
}

TEST(QualityChoice, AForcedTierIgnoresTheGlAndTheFrameTimes) {
    for (const RenderQuality forced : {RenderQuality::Low, RenderQuality::High}) {
        QualityChoice choice;
        // Each forced tier gets a GL name that Auto would place on the other one, so heeding the
        // name would show. Slow frames would likewise pull High down to Low.
        choice.choose(forced,
                      forced == RenderQuality::High ? "llvmpipe (LLVM 15.0.6, 256 bits)" : "Mali-G57");
        for (int i = 0; i < 3 * FrameTimeWatch::kWindow; ++i) EXPECT_FALSE(choice.noteFrameTime(kSlow));
        EXPECT_EQ(choice.tier(), forced);
    }
}

TEST(QualityChoice, ChoosingAgainStartsTheWatchAfresh) {
    QualityChoice choice;
    choice.choose(RenderQuality::Auto, "Mali-G57");
    // Stops one frame short of a full window. Without a fresh start in choose, the slow frame
    // noted below would complete that window and drop the tier to Low.
    for (int i = 0; i + 1 < FrameTimeWatch::kWindow; ++i) choice.noteFrameTime(kSlow);
    choice.choose(RenderQuality::Auto, "Mali-G57");
    EXPECT_FALSE(choice.noteFrameTime(kSlow)) << "the slow frames before were forgotten";
    EXPECT_EQ(choice.tier(), RenderQuality::High);
}

}  // namespace
}  // namespace ys
