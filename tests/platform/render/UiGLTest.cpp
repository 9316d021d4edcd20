// The UI layer on screen: what the renderer makes of texts and images, read back as pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderFixture.h"
#include "platform/services/Device.h"
#include "platform/ui/AdPlaceholder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace ys {
namespace {

constexpr Color kMagenta{1.0f, 0.0f, 1.0f, 1.0f};
constexpr Color kBarRed{1.0f, 0.0f, 0.0f, 1.0f};

bool close(const Vec4& pixel, const Color& color) {
    // Alpha is dropped and the rest compared by distance. Against magenta, (0.8, 0, 0.8) is 0.28
    // away and counts, while half strength (0.5, 0, 0.5) is 0.71 away and doesn't, so faint edge
    // pixels of a glyph are left out.
    return glm::length(Vec3(pixel) - Vec3(color)) < 0.35f;
}

class UiGL : public test::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip in the base only returns from the base's own SetUp, so it has to be asked for
        // again before the world is used.
        if (IsSkipped()) return;
        Device::of(world).setScreenSize(kWidth, kHeight);
        UiSystem::of(world);
    }

    UiRect& rectUnder(SceneObject& parent, const char* name) {
        SceneObject& o = world.createObject(name, &parent);
        return o.addComponent<UiRect>();
    }
};

TEST_F(UiGL, WorldSpaceDivisionLabelDrawsInsideItsRectangle) {
    // A door label: a 2 x 1 world-unit canvas standing 4 units in front of the camera.
    SceneObject& board = world.createObject("Board");
    board.transform().setPosition({0.0f, 0.0f, 4.0f});
    auto& canvas = board.addComponent<Canvas>();
    canvas.space = CanvasSpace::World;
    canvas.unitsPerPixel = 0.01f;
    canvas.size = {200.0f, 100.0f};
    UiRect& labelRect = rectUnder(board, "Label");
    // Anchors at opposite corners with no extra size stretch the label over the whole board. The
    // test relies on this, as it projects the board's corners and takes them for the label's.
    labelRect.anchorMin = {0.0f, 0.0f};
    labelRect.anchorMax = {1.0f, 1.0f};
    labelRect.sizeDelta = {0.0f, 0.0f};
    auto& label = labelRect.object().addComponent<Text>();
    label.text = "÷3";
    label.fontSize = 80.0f;
    label.color = kMagenta;

    const Image image = frame();
    // The canvas is 200 x 100 pixels of 0.01 units around (0, 0, 4), which puts its corners at x =
    // -1 and 1 and y = 0.5 and -0.5.
    const Vec3 topLeft = camera->worldToScreen({-1.0f, 0.5f, 4.0f});
    const Vec3 bottomRight = camera->worldToScreen({1.0f, -0.5f, 4.0f});
    int inside = 0;
    int outside = 0;
    int leftHalf = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!close(image.pixel(x, y), kMagenta)) continue;
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            // One pixel of slack on each side allows for the projected corners falling between
            // pixels.
            const bool in = fx >= topLeft.x - 1 && fx <= bottomRight.x + 1 && fy >= topLeft.y - 1 &&
                            fy <= bottomRight.y + 1;
            (in ? inside : outside) += 1;
            // Counted apart because the 3 alone could pass the total, hiding a division sign that
            // the font failed to supply.
            if (in && fx < (topLeft.x + bottomRight.x) / 2) ++leftHalf;
        }
    }
    EXPECT_GT(inside, 60) << "the label is drawn";
    EXPECT_EQ(outside, 0) << "and nothing of it outside its rectangle";
    EXPECT_GT(leftHalf, 15) << "the division sign, left of the 3, has ink of its own";
}

TEST_F(UiGL, HalfFilledBarCoversTheLeftHalfOfItsRectangle) {
    SceneObject& screen = world.createObject("Canvas");
    screen.addComponent<Canvas>();
    UiRect& barRect = rectUnder(screen, "Bar");
    barRect.sizeDelta = {900.0f, 240.0f};  // reference pixels: 150 x 40 on this 180 x 320 screen
    auto& bar = barRect.object().addComponent<UiImage>();
    bar.color = kBarRed;
    bar.fillAmount = 0.5f;

    const Image image = frame();
    const auto corners = UiSystem::of(world).screenCorners(world, barRect.object(), Vec2(kWidth, kHeight));
    ASSERT_TRUE(corners.has_value());
    // Corners 0 and 1 are the ends of one horizontal edge, and corner 3 lies across from corner 0,
    // so the mean of their heights is the middle row.
    const int left = static_cast<int>(std::lround((*corners)[0].x));
    const int right = static_cast<int>(std::lround((*corners)[1].x));
    const int middleRow = static_cast<int>(std::lround(((*corners)[0].y + (*corners)[3].y) / 2.0f));
    // A bar that came out tiny would pass the two-pixel tolerances below whatever its fill, so its
    // width is checked first.
    ASSERT_GT(right - left, 100);
    int red = 0;
    int lastRed = -1;
    for (int x = left; x < right; ++x) {
        if (!close(image.pixel(x, middleRow), kBarRed)) continue;
        ++red;
        lastRed = x;
    }
    EXPECT_NEAR(red, (right - left) / 2, 2) << "half the bar's width is filled";
    // The count and the last position only prove the fill together: 75 red pixels ending about 75
    // from the left edge leave no room for a gap or a late start.
    EXPECT_NEAR(lastRed, left + (right - left) / 2, 2) << "from the left";
    EXPECT_TRUE(close(image.pixel(right - 3, middleRow), kClear)) << "the empty half shows what is behind";
}

TEST_F(UiGL, AnAdvertCardCoversTheGameCanvasesToTheEdges) {
    // A game screen drawn in red, with a high sort order of its own.
    SceneObject& game = world.createObject("Game");
    // The card must come out above this canvas even though the game asks for a high place itself.
    game.addComponent<Canvas>().sortOrder = 100;
    UiRect& fill = rectUnder(game, "Fill");
    fill.anchorMin = {0.0f, 0.0f};
    fill.anchorMax = {1.0f, 1.0f};
    fill.sizeDelta = {0.0f, 0.0f};
    fill.object().addComponent<UiImage>().color = kBarRed;

    AdPlaceholder::open(world, AdKind::Rewarded, {});
    world.runFrame();
    const Image image = frame();
    // The card's colour is read from one corner and looked for in the opposite one, so the test
    // needn't know it. Both points lie one pixel in from the edges.
    const Vec4 corner = image.pixel(1, kHeight - 2);
    EXPECT_FALSE(close(corner, kBarRed)) << "no game showing at the corners";
    EXPECT_TRUE(close(image.pixel(kWidth - 2, 1), Color{corner.r, corner.g, corner.b, 1.0f}))
        << "one card colour from corner to corner";
}

}  // namespace
}  // namespace ys
