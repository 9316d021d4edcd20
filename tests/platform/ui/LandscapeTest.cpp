/*
 * Checks the Expand scale mode and the LandscapeRect component, which replaces an object's
 * rectangle while the screen is in landscape. Expand takes the smaller of the width and height
 * ratios to the reference, and dividing the screen by it gives the canvas size in units.
 * Rectangles are laid out in those units and the corners come back in pixels with y downwards, in
 * the order top-left, top-right, bottom-right, bottom-left.
 */
#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/UiTestWorld.h"

namespace ys {
namespace {

using test::UiWorld;

// ---- Expand ------------------------------------------------------------------------------------

TEST(ExpandCanvas, KeepsTheReferenceResolutionInsideEveryScreenShape) {
    const struct {
        const char* shape;
        int width, height;
        Vec2 canvas;
        bool landscape;
    } cases[] = {
        {"9:16, the reference", 1080, 1920, {1080, 1920}, false},
        {"9:16 at half size", 540, 960, {1080, 1920}, false},
        {"9:19.5, a tall phone", 1080, 2340, {1080, 2340}, false},
        {"3:4, a tablet", 1536, 2048, {1440, 1920}, false},
        {"1:1, a square window", 1000, 1000, {1920, 1920}, false},
        {"16:9, landscape", 1920, 1080, {1920.0f * 1920.0f / 1080.0f, 1920}, true},
    };
    for (const auto& c : cases) {
        UiWorld ui(c.width, c.height);
        auto& canvas = *ui.canvas().getComponent<Canvas>();
        canvas.scaleMode = CanvasScale::Expand;
        const Vec2 size = canvas.canvasSize(ui.screen);
        EXPECT_NEAR(size.x, c.canvas.x, 0.5f) << c.shape;
        EXPECT_NEAR(size.y, c.canvas.y, 0.5f) << c.shape;
        EXPECT_EQ(canvas.landscape(ui.screen), c.landscape) << c.shape;
    }
}

TEST(ExpandCanvas, AWorldCanvasIsNeverInLandscape) {
    UiWorld ui(1920, 1080);
    auto& canvas = *ui.canvas().getComponent<Canvas>();
    canvas.space = CanvasSpace::World;
    // Both the canvas and the screen are wider than tall here, and neither makes a world canvas
    // count as landscape.
    canvas.size = Vec2(40.0f, 10.0f);
    EXPECT_FALSE(canvas.landscape(ui.screen));
}

// ---- LandscapeRect -----------------------------------------------------------------------------

/// A card at the bottom centre in portrait that moves to the bottom-left corner in landscape.
struct Card {
    // The members are initialised in this order, and each of the references below depends on what
    // stands above it.
    UiWorld ui;
    SceneObject& canvas;
    SceneObject& card;
    LandscapeRect& landscape;

    Card(int width, int height)
        : ui(width, height),
          canvas(ui.canvas()),
          card(ui.rect(canvas, "Card", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {300, 200}, {0, 100}})),
          landscape(card.addComponent<LandscapeRect>()) {
        // Makes the scale in landscape min(1920 / 1080, 1080 / 1920) = 0.5625, which the expected
        // pixel values are worked out with.
        canvas.getComponent<Canvas>()->scaleMode = CanvasScale::Expand;
        landscape.anchorMin = landscape.anchorMax = Vec2(0.0f);
        landscape.pivot = Vec2(0.0f);
        landscape.sizeDelta = Vec2(400.0f, 250.0f);
        landscape.position = Vec2(40.0f, 60.0f);
    }
};

TEST(LandscapeRect, TakesThePlaceOfTheRectangleOnlyInLandscape) {
    Card portrait(1080, 1920);
    auto c = portrait.ui.corners(portrait.card);
    // The card is centred on 540 and 300 wide, so it runs from 390 to 690. Its bottom is 100 units
    // up and its height 200, which puts the top 300 above the lower edge.
    EXPECT_NEAR(c[0].x, 390.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, 1920.0f - 300.0f, 1e-3f);
    EXPECT_NEAR(c[2].x, 690.0f, 1e-3f);

    // 1920 × 1080 pixels: a 3413 × 1920 canvas, 0.5625 pixels a unit.
    Card wide(1920, 1080);
    c = wide.ui.corners(wide.card);
    // The lower left corner is at (40, 60) units from the screen's corner. The opposite one is at
    // 40 + 400 = 440 and 60 + 250 = 310 units, with y counted up from the bottom.
    EXPECT_NEAR(c[3].x, 40.0f * 0.5625f, 1e-3f);
    EXPECT_NEAR(c[3].y, 1080.0f - 60.0f * 0.5625f, 1e-3f);
    EXPECT_NEAR(c[1].x, 440.0f * 0.5625f, 1e-3f);
    EXPECT_NEAR(c[1].y, 1080.0f - 310.0f * 0.5625f, 1e-3f);
    EXPECT_EQ(wide.card.getComponent<UiRect>()->size(), Vec2(400.0f, 250.0f));
}

TEST(LandscapeRect, ADisabledOneLeavesThePortraitRectangle) {
    Card wide(1920, 1080);
    wide.landscape.setEnabled(false);
    const auto c = wide.ui.corners(wide.card);
    EXPECT_NEAR(c[2].x - c[0].x, 300.0f * 0.5625f, 1e-3f);
    // The midpoint is back at half of 1920 pixels, as the portrait rectangle is anchored to the
    // centre.
    EXPECT_NEAR((c[0].x + c[2].x) * 0.5f, 960.0f, 1e-3f);
}

TEST(LandscapeRect, ChildrenFollowTheirParentsLandscapeRectangle) {
    // A bar stretched over the card's width, 20 units in from each side.
    Card wide(1920, 1080);
    SceneObject& bar =
        wide.ui.rect(wide.card, "Bar", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-40, 30}, {0, 0}});
    auto& rect = *bar.getComponent<UiRect>();
    // A size delta of -40 on stretched anchors means 40 less than the parent: 400 - 40 = 360 here,
    // and 300 - 40 = 260 in portrait. The bar's left edge is the card's 40 plus 20.
    EXPECT_EQ(rect.size(), Vec2(360.0f, 30.0f));
    const auto c = wide.ui.corners(bar);
    EXPECT_NEAR(c[0].x, 60.0f * 0.5625f, 1e-3f);
    EXPECT_NEAR(c[2].x, 420.0f * 0.5625f, 1e-3f);

    Card portrait(1080, 1920);
    SceneObject& same =
        portrait.ui.rect(portrait.card, "Bar", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-40, 30}, {0, 0}});
    EXPECT_EQ(same.getComponent<UiRect>()->size(), Vec2(260.0f, 30.0f));
}

TEST(LandscapeRect, SetSizeChangesTheRectangleInEffect) {
    Card wide(1920, 1080);
    auto& rect = *wide.card.getComponent<UiRect>();
    rect.setSize(Vec2(500.0f, 100.0f));
    // The landscape anchors coincide, so the size delta equals the size asked for. The write goes
    // to whichever rectangle is in effect, and the other keeps its numbers.
    EXPECT_EQ(wide.landscape.sizeDelta, Vec2(500.0f, 100.0f));
    EXPECT_EQ(rect.sizeDelta, Vec2(300.0f, 200.0f)) << "the portrait rectangle is kept";

    Card portrait(1080, 1920);
    portrait.card.getComponent<UiRect>()->setSize(Vec2(500.0f, 100.0f));
    EXPECT_EQ(portrait.card.getComponent<UiRect>()->sizeDelta, Vec2(500.0f, 100.0f));
    EXPECT_EQ(portrait.landscape.sizeDelta, Vec2(400.0f, 250.0f));
}

TEST(LandscapeRect, AWindowTurnedToLandscapeRelaysTheSameObjects) {
    Card c(1080, 1920);
    const auto upright = c.ui.corners(c.card);
    Device::of(c.ui.world).setScreenSize(1920, 1080);
    // The device and the fixture each hold a screen size, so both are changed to keep them in
    // agreement. The card's left edge then goes from 390 to 22.5 pixels.
    c.ui.screen = Vec2(1920.0f, 1080.0f);
    const auto turned = c.ui.corners(c.card);
    EXPECT_NEAR(turned[3].x, 40.0f * 0.5625f, 1e-3f);
    EXPECT_NE(upright[3].x, turned[3].x);
}

}  // namespace
}  // namespace ys
