/*
 * Checks where rectangles land on screen, from single anchored ones to nested, scaled, rotated and
 * resized ones, and then which corners the UI system reports for an object and what lies below it.
 * A rectangle is given as anchor minimum, anchor maximum, pivot, size delta and position, with y
 * upwards, while corners come out in pixels with y downwards. The later tests keep one UI system
 * across a series of changes and compare its answers with those of a newly built one, which
 * exposes noted corners that have gone stale.
 */
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiTestWorld.h"

namespace ys {
namespace {

using test::UiWorld;

struct LayoutCase {
    const char* name;
    UiWorld::RectSpec layout;
    /// Top-left and bottom-right corners on a 1080 × 1920 screen, worked out by hand.
    Vec2 topLeft;
    Vec2 bottomRight;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// Where anchors are apart, the size delta is added to the span between them. The bottom bar is
// 1080 - 100 = 980 wide, from 50 to 1030, and its lower edge is 50 above the screen's, at 1870.
// Later tests use entries 0 to 2 by index, so their order matters.
const LayoutCase kCases[] = {
    {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}}, {440, 910}, {640, 1010}},
    {"top-left corner", {{0, 1}, {0, 1}, {0, 1}, {300, 150}, {20, -40}}, {20, 40}, {320, 190}},
    {"bottom bar stretched across",
     {{0, 0}, {1, 0}, {0.5f, 0}, {-100, 80}, {0, 50}},
     {50, 1790},
     {1030, 1870}},
    {"right edge, full height", {{1, 0}, {1, 1}, {1, 0.5f}, {120, -200}, {-10, 0}}, {950, 100}, {1070, 1820}},
};

// The instantiation's prefix puts the parameterised tests under "Anchors/Layout", apart from the
// plain Layout tests below.
class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesTheRectangleAtTheReferenceResolution) {
    UiWorld ui(1080, 1920);
    SceneObject& r = ui.rect(ui.canvas(), "R", GetParam().layout);
    const auto c = ui.corners(r);
    EXPECT_NEAR(c[0].x, GetParam().topLeft.x, 1e-3f);
    EXPECT_NEAR(c[0].y, GetParam().topLeft.y, 1e-3f);
    EXPECT_NEAR(c[2].x, GetParam().bottomRight.x, 1e-3f);
    EXPECT_NEAR(c[2].y, GetParam().bottomRight.y, 1e-3f);
}

TEST_P(Layout, KeepsTheSameRelativePlacementAtHalfTheResolution) {
    // Half of the reference in both directions. Corners are compared as shares of the screen, so
    // the hand-worked numbers serve here too.
    UiWorld ui(540, 960);
    SceneObject& r = ui.rect(ui.canvas(), "R", GetParam().layout);
    const auto c = ui.corners(r);
    EXPECT_NEAR(c[0].x / 540.0f, GetParam().topLeft.x / 1080.0f, 1e-5f);
    EXPECT_NEAR(c[0].y / 960.0f, GetParam().topLeft.y / 1920.0f, 1e-5f);
    EXPECT_NEAR(c[2].x / 540.0f, GetParam().bottomRight.x / 1080.0f, 1e-5f);
    EXPECT_NEAR(c[2].y / 960.0f, GetParam().bottomRight.y / 1920.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Anchors, Layout, ::testing::ValuesIn(kCases), [](const auto& param) {
    std::string n = param.param.name;
    // GoogleTest accepts only letters, digits and underscores in these names: "top-left corner"
    // becomes "top_left_corner". The cast is needed because isalnum is undefined for negative char
    // values.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(Layout, ChildrenAreLaidOutInTheirParentsRectangle) {
    UiWorld ui(1080, 1920);
    SceneObject& bar = ui.rect(ui.canvas(), "Bar", kCases[2].layout);
    // Stretched over the bar and 20 smaller both ways, so it is inset by 10 on each side: x from
    // 60 to 1020 and y from 1800 to 1860.
    SceneObject& fill = ui.rect(bar, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}});
    const auto c = ui.corners(fill);
    EXPECT_NEAR(c[0].x, 60.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, 1800.0f, 1e-3f);
    EXPECT_NEAR(c[2].x, 1020.0f, 1e-3f);
    EXPECT_NEAR(c[2].y, 1860.0f, 1e-3f);
}

TEST(Layout, ATallerPhoneKeepsTheWidthAndGivesTheExtraHeightToTheMiddle) {
    // The width equals the reference, so the scale stays 1 and the canvas grows to 2400 units. The
    // top rectangle keeps its 40 from the upper edge and the bar its 50 from the lower one.
    UiWorld ui(1080, 2400);
    SceneObject& canvas = ui.canvas();
    SceneObject& top = ui.rect(canvas, "Top", kCases[1].layout);
    SceneObject& bottom = ui.rect(canvas, "Bottom", kCases[2].layout);
    EXPECT_NEAR(ui.corners(top)[0].y, 40.0f, 1e-3f);
    EXPECT_NEAR(ui.corners(bottom)[2].y, 2400.0f - 50.0f, 1e-3f);
    EXPECT_NEAR(ui.corners(bottom)[2].x - ui.corners(bottom)[0].x, 980.0f, 1e-3f);
}

TEST(Layout, ScaleAndRotationTurnAroundThePivot) {
    UiWorld ui(1080, 1920);
    SceneObject& canvas = ui.canvas();
    // With the pivot at the lower left corner, doubling 100 × 100 moves the opposite corner 200
    // right and 200 up, to (740, 760).
    SceneObject& grown = ui.rect(canvas, "Grown", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0, 0}});
    grown.transform().setLocalScale(Vec3(2.0f));
    const auto g = ui.corners(grown);
    EXPECT_NEAR(g[3].x, 540.0f, 1e-3f);  // bottom-left: the pivot stays put
    EXPECT_NEAR(g[3].y, 960.0f, 1e-3f);
    EXPECT_NEAR(g[1].x, 740.0f, 1e-3f);
    EXPECT_NEAR(g[1].y, 760.0f, 1e-3f);

    SceneObject& turned =
        ui.rect(canvas, "Turned", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
    turned.transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 90.0f));
    // Counter-clockwise on screen: the top-left corner swings down to the left.
    const auto t = ui.corners(turned);
    // From the centre, the top-left corner is 100 left and 50 up. A quarter turn takes it to 50
    // left and 100 down: 540 - 50 = 490 and 960 + 100 = 1060.
    EXPECT_NEAR(t[0].x, 490.0f, 1e-2f);
    EXPECT_NEAR(t[0].y, 1060.0f, 1e-2f);
}

TEST(Layout, TheBannerStripCoversTheBottomTenthInScreenPixels) {
    UiWorld ui(1080, 1920);
    SceneObject& canvas = ui.canvas();
    // One unit is one pixel in this mode, so the sizes below can be given in screen pixels.
    canvas.getComponent<Canvas>()->scaleMode = CanvasScale::ConstantPixelSize;
    SceneObject& strip = ui.rect(canvas, "Strip", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {10, 10}, {0, 0}});
    auto& rect = *strip.getComponent<UiRect>();
    rect.setSize(Vec2(1080.0f, 1920.0f / 10.0f));
    // The pivot is in the strip's middle, so it is raised by half the height of 192. The lower
    // edge then meets the screen's and the upper edge lies at 1920 - 192 = 1728.
    rect.setAnchoredPosition(Vec2(0.0f, 1920.0f / 20.0f));
    EXPECT_EQ(rect.size(), Vec2(1080.0f, 192.0f));
    EXPECT_EQ(rect.anchoredPosition(), Vec2(0.0f, 96.0f));
    const auto c = ui.corners(strip);
    EXPECT_NEAR(c[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, 1728.0f, 1e-3f);
    EXPECT_NEAR(c[2].x, 1080.0f, 1e-3f);
    EXPECT_NEAR(c[2].y, 1920.0f, 1e-3f);
}

TEST(Layout, SetSizeOfAStretchedRectangleAccountsForItsAnchors) {
    UiWorld ui(540, 960);
    SceneObject& bar = ui.rect(ui.canvas(), "Bar", kCases[2].layout);
    auto& rect = *bar.getComponent<UiRect>();
    rect.setSize(Vec2(500.0f, 80.0f));
    // The canvas is still 1080 units wide on this 540 pixel screen, and the anchors span that
    // whole width. A width of 500 is therefore stored as 500 - 1080 = -580; the vertical anchors
    // coincide, so 80 is stored as it is.
    EXPECT_EQ(rect.sizeDelta, Vec2(500.0f - 1080.0f, 80.0f));
    EXPECT_EQ(rect.size(), Vec2(500.0f, 80.0f));
}

TEST(Layout, DrawnCornersGatherWhatDrawsAtAndBelowAnObject) {
    UiWorld ui(1080, 1920);
    SceneObject& panel = ui.rect(ui.canvas(), "Panel", kCases[0].layout);
    SceneObject& icon = ui.rect(panel, "Icon", {{0, 1}, {0, 1}, {0.5f, 0.5f}, {60, 60}, {0, 0}});
    SceneObject& label = ui.rect(panel, "Label", {{1, 0}, {1, 0}, {0.5f, 0.5f}, {80, 40}, {0, 0}});
    icon.addComponent<UiImage>();
    auto& text = label.addComponent<Text>();
    UiSystem& system = UiSystem::of(ui.world);
    std::vector<Vec3> corners;
    const auto box = [&] {
        // Cleared for each call, so the counts checked below belong to one request.
        corners.clear();
        system.drawnCorners(panel, ui.screen, corners);
        // Starts inside out, so that the first corner sets both limits. With no corners it stays
        // that way, which is why the last check looks at the corner count instead.
        test::Box b{Vec2(1e9f), Vec2(-1e9f)};
        for (const Vec3& c : corners) {
            b.min = glm::min(b.min, Vec2(c));
            b.max = glm::max(b.max, Vec2(c));
        }
        return b;
    };
    // The panel draws nothing of its own, and the label has no text yet: only the icon counts.
    auto b = box();
    EXPECT_EQ(corners.size(), 4u);
    // The icon is centred on the panel's top-left corner (440, 910) and reaches 30 pixels to each
    // side.
    EXPECT_EQ(b.min, Vec2(410.0f, 880.0f));
    EXPECT_EQ(b.max, Vec2(470.0f, 940.0f));
    text.text = "9";
    b = box();
    EXPECT_EQ(corners.size(), 8u);
    // The label is centred on (640, 1010) and 80 × 40 in size. The limits are those of its
    // rectangle: a text adds those four corners whatever its letters cover.
    EXPECT_EQ(b.max, Vec2(680.0f, 1030.0f));
    label.setActive(false);
    EXPECT_EQ(box().max, Vec2(470.0f, 940.0f));
    panel.setActive(false);
    box();
    EXPECT_TRUE(corners.empty());
}

TEST(Layout, InactiveObjectsAndTheirChildrenAreNotShown) {
    UiWorld ui(1080, 1920);
    SceneObject& panel = ui.rect(ui.canvas(), "Panel", kCases[0].layout);
    SceneObject& label = ui.rect(panel, "Label", kCases[0].layout);
    panel.setActive(false);
    // The label itself is still active; its hidden parent is enough to leave it without corners.
    EXPECT_FALSE(UiSystem::of(ui.world).screenCorners(ui.world, label, ui.screen).has_value());
}

/// A change to what an object's drawn corners are laid out from.
struct CornersChange {
    const char* what;
    // Run when the check reaches it, not when the table is built, so a change can use what an
    // earlier one created.
    std::function<void()> change;
};

/// Makes each change in turn and asks the world's UI system for `object`'s drawn corners again:
/// each answer must be a fresh system's, and differ from the one before.
void expectEachChangeShowsAsAFreshLayoutGives(UiWorld& ui, const SceneObject& object,
                                              std::span<const CornersChange> changes) {
    UiSystem& system = UiSystem::of(ui.world);
    std::vector<Vec3> before;
    system.drawnCorners(object, ui.screen, before);
    for (const CornersChange& c : changes) {
        c.change();
        std::vector<Vec3> asked;
        system.drawnCorners(object, ui.screen, asked);
        // Built after the change, so it holds nothing noted from before and has to lay everything
        // out. The comparison is exact, without a tolerance.
        UiSystem fresh(ui.world);
        std::vector<Vec3> laidOut;
        fresh.drawnCorners(object, ui.screen, laidOut);
        EXPECT_EQ(asked, laidOut) << c.what;
        // Without this, a change that moves no corner would pass even if the system had missed it.
        EXPECT_NE(asked, before) << c.what << " changes nothing here";
        // The changes add up: the next one is measured against this state, not the first.
        before = asked;
    }
}

TEST(Layout, DrawnCornersAskedAgainFollowEveryChangeTheyAreLaidOutFrom) {
    // The system notes what it read for an object and gives the noted corners while nothing of
    // it changed; each change below must show in the very next answer, as a fresh layout gives.
    UiWorld ui(1080, 1920);
    SceneObject& sign = ui.canvas("Sign");
    sign.getComponent<Canvas>()->space = CanvasSpace::World;
    SceneObject& board = ui.rect(sign, "Board", kCases[0].layout);
    SceneObject& icon = ui.rect(board, "Icon", {{0, 1}, {0, 1}, {0.5f, 0.5f}, {60, 60}, {0, 0}});
    SceneObject& label = ui.rect(board, "Label", {{1, 0}, {1, 0}, {0.5f, 0.5f}, {80, 40}, {0, 0}});
    auto& image = icon.addComponent<UiImage>();
    auto& text = label.addComponent<Text>();
    text.text = "12";
    // Filled in by the change that adds the badge and used by the one that destroys it, so those
    // two have to keep their order.
    SceneObject* badge = nullptr;
    // The order matters. Text is emptied before it returns, and the icon is hidden before it is
    // shown. Reordering the children moves no corner; it shows because the corners are listed in
    // another sequence. Once the icon hangs below the label, rescaling the label affects both.
    const CornersChange cases[] = {
        {"the canvas moved", [&] { sign.transform().setPosition(Vec3(1, 2, 3)); }},
        {"a child moved", [&] { icon.transform().setLocalPosition(Vec3(5, 0, 0)); }},
        {"a child turned", [&] { label.transform().setLocalEulerAngles(Vec3(0, 0, 30)); }},
        {"a rectangle resized", [&] { icon.getComponent<UiRect>()->sizeDelta = Vec2(90, 10); }},
        {"the text emptied", [&] { text.text.clear(); }},
        {"the text back", [&] { text.text = "7"; }},
        {"children reordered", [&] { label.setSiblingIndex(0); }},
        {"a child moved below another", [&] { icon.setParent(&label, false); }},
        {"a child rescaled", [&] { label.transform().setLocalScale(Vec3(2.0f, 1.0f, 1.0f)); }},
        {"a child hidden", [&] { icon.setActive(false); }},
        {"the child shown", [&] { icon.setActive(true); }},
        {"the image cleared", [&] { image.color.a = 0.0f; }},
        {"a text switched off", [&] { text.setEnabled(false); }},
        {"a drawing child added",
         [&] {
             badge = &ui.rect(board, "Badge", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {10, 10}, {0, 0}});
             badge->addComponent<UiImage>();
         }},
        {"an image added to the board", [&] { board.addComponent<UiImage>(); }},
        {"the canvas grown", [&] { sign.getComponent<Canvas>()->unitsPerPixel = 0.05f; }},
        {"a drawing child destroyed",
         [&] {
             ui.world.destroy(*badge);
             // Part of the same change, so a frame has run after destroy() by the time the corners
             // are asked for again.
             ui.world.runFrame();
         }},
    };
    expectEachChangeShowsAsAFreshLayoutGives(ui, board, cases);
}

TEST(Layout, DrawnCornersOnAScreenCanvasFollowItsScaling) {
    UiWorld ui(1080, 1920);
    SceneObject& root = ui.canvas();
    auto& canvas = *root.getComponent<Canvas>();
    SceneObject& bar = ui.rect(root, "Bar", kCases[2].layout);
    bar.addComponent<UiImage>();
    // Null until the change that adds the component, which has to come before the two that use it.
    LandscapeRect* landscapeRect = nullptr;
    // Later entries need earlier ones. The landscape rectangle has an effect because the screen
    // was turned first, and moving the portrait one shows because the landscape one is off by
    // then. With a 1440 wide reference, the scale goes from 1080 / 1440 = 0.75 matched by width to
    // 1 matched by height.
    const CornersChange cases[] = {
        {"a wider reference", [&] { canvas.referenceResolution = Vec2(1440.0f, 1920.0f); }},
        {"matched by height", [&] { canvas.matchWidthOrHeight = 1.0f; }},
        {"expanded", [&] { canvas.scaleMode = CanvasScale::Expand; }},
        {"pixel for pixel", [&] { canvas.scaleMode = CanvasScale::ConstantPixelSize; }},
        {"another screen", [&] { ui.screen = Vec2(720.0f, 1280.0f); }},
        {"turned to landscape", [&] { ui.screen = Vec2(1280.0f, 720.0f); }},
        {"a landscape rect added", [&] { landscapeRect = &bar.addComponent<LandscapeRect>(); }},
        {"the landscape rect resized", [&] { landscapeRect->sizeDelta = Vec2(300.0f, 40.0f); }},
        {"the landscape rect switched off", [&] { landscapeRect->setEnabled(false); }},
        {"the portrait rect moved", [&] { bar.getComponent<UiRect>()->anchorMin = Vec2(0.2f, 0.0f); }},
    };
    expectEachChangeShowsAsAFreshLayoutGives(ui, bar, cases);
}

}  // namespace
}  // namespace ys
