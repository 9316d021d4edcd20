/*
 * Checks the quads an image produces for its fill amount and picture, and the tweens that change
 * its fill and colour. Tests change the component, ask the world for quads again and measure their
 * corners in screen pixels. The screen is half the reference size, so the 800 × 60 bar measures
 * 400 × 30 pixels.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiTestWorld.h"
#include "platform/ui/UiTweens.h"

namespace ys {
namespace {

using test::boundsOf;
using test::UiWorld;

struct BarScene {
    UiWorld ui{540, 960};
    SceneObject& object =
        ui.rect(ui.canvas(), "Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 60}, {0, 0}});
    UiImage& image = object.addComponent<UiImage>();
};

TEST(UiImage, HalfFillCoversTheLeftHalfOfTheBar) {
    BarScene s;
    const auto full = s.ui.quads();
    ASSERT_EQ(full.size(), 1u);
    // The left edge stays and the width drops from 400 to 200 pixels. The texture range has to
    // shrink by the same share, or the picture would be squeezed.
    s.image.fillAmount = 0.5f;
    const auto half = s.ui.quads();
    ASSERT_EQ(half.size(), 1u);
    const auto f = boundsOf(full[0].corners);
    const auto h = boundsOf(half[0].corners);
    EXPECT_FLOAT_EQ(h.min.x, f.min.x);
    EXPECT_FLOAT_EQ(h.max.x - h.min.x, (f.max.x - f.min.x) * 0.5f);
    EXPECT_FLOAT_EQ(h.min.y, f.min.y);
    EXPECT_FLOAT_EQ(h.max.y, f.max.y);
    // The picture is cut, not squeezed.
    EXPECT_FLOAT_EQ(half[0].uvMax.x, 0.5f);
    EXPECT_FLOAT_EQ(half[0].uvMin.x, 0.0f);
}

TEST(UiImage, FillOutsideZeroToOneIsClamped) {
    BarScene s;
    s.image.fillAmount = 2.0f;  // a power of 3000 on the year bar
    const auto over = boundsOf(s.ui.quads()[0].corners);
    EXPECT_FLOAT_EQ(over.max.x - over.min.x, 400.0f);
    s.image.fillAmount = -1.0f;
    // A negative fill counts as 0, and an empty bar gives no quad at all rather than one of zero
    // width.
    EXPECT_TRUE(s.ui.quads().empty());
}

TEST(UiImage, ShowsItsPictureAndTakesItsNativeSize) {
    BarScene s;
    s.image.picture = PictureRef{"Box"};
    // Has to follow the picture assignment, since the size of 40 × 24 is taken from that picture.
    s.image.setNativeSize();
    EXPECT_EQ(s.object.getComponent<UiRect>()->size(), Vec2(40.0f, 24.0f));
    const auto quads = s.ui.quads();
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_NE(quads[0].texture, nullptr);
    EXPECT_EQ(quads[0].texture->width, 40);
    // The fixture's top-left pixel is red: row 0 is the top.
    EXPECT_EQ(quads[0].texture->rgba[0], 255);
    // Red is 255 and blue 0, so a swap of those two channels would show here.
    EXPECT_EQ(quads[0].texture->rgba[2], 0);
    const auto b = boundsOf(quads[0].corners);
    EXPECT_FLOAT_EQ(b.max.x - b.min.x, 20.0f);  // 40 reference pixels on a half-size screen
}

TEST(UiImage, AMissingPictureDrawsAPlainColourAndSaysSoOnce) {
    BarScene s;
    // Has to exist before the first quads() call, which is where the missing picture is reported.
    // The second call draws the same fallback and must add no message.
    log::Capture capture;
    s.image.picture = PictureRef{"NoSuchPicture"};
    EXPECT_EQ(s.ui.quads()[0].texture, nullptr);
    EXPECT_EQ(s.ui.quads()[0].texture, nullptr);
    EXPECT_EQ(capture.countContaining("NoSuchPicture"), 1);
}

TEST(UiImage, FillTweenReachesItsEndAndAKillStopsItWhereItIs) {
    BarScene s;
    s.image.fillAmount = 0.0f;
    tweenFill(s.ui.world.tweens(), s.image, 0.5f, 0.2f);
    // Twelve frames are enough to finish a 0.2 second tween, so the six run after the next one
    // starts leave it part of the way from 0.5 to 1.
    s.ui.world.runFrames(12);
    EXPECT_FLOAT_EQ(s.image.fillAmount, 0.5f);

    tweenFill(s.ui.world.tweens(), s.image, 1.0f, 0.2f);
    s.ui.world.runFrames(6);
    // The component's address is the key that the tween was started under.
    s.ui.world.tweens().kill(&s.image);
    const float stopped = s.image.fillAmount;
    EXPECT_GT(stopped, 0.5f);
    EXPECT_LT(stopped, 1.0f);
    s.ui.world.runFrames(12);
    EXPECT_FLOAT_EQ(s.image.fillAmount, stopped);
}

TEST(UiImage, ColourTweensOfImagesAndTextsAreKeyedByTheirComponent) {
    BarScene s;
    auto& text = s.object.addComponent<Text>();
    tweenColor(s.ui.world.tweens(), s.image, Color(1, 0, 0, 1), 0.1f);
    tweenColor(s.ui.world.tweens(), text, Color(0, 1, 0, 1), 0.1f);
    // Image and text share one scene object. Were the object the key, this kill would stop the
    // image's tween too; instead the image turns red and the text stays white.
    s.ui.world.tweens().kill(&text);
    s.ui.world.runFrames(6);
    EXPECT_EQ(s.image.color, Color(1, 0, 0, 1));
    EXPECT_EQ(text.color, Color(1, 1, 1, 1));
}

}  // namespace
}  // namespace ys
