/*
 * Checks how the banner strip gets its size and position from the device model and the screen.
 * Each case sets up the Device before it instantiates the BannerFrame template, because the layout
 * is computed when the frame is created. The second test changes the screen afterwards and expects
 * the strip to stay as it was.
 */
#include <gtest/gtest.h>

#include "platform/scene/SceneManager.h"
#include "platform/services/Device.h"
#include "platform/ui/UiRect.h"
#include "services/BannerUI.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

TEST(BannerUI, TheStripCoversTheBottomTenthOnPhonesAndTheBottomThirteenthOnIPads) {
    // The fixture frame writes a divisor of 4 in its file: the model's choice replaces it.
    const struct {
        const char* model;
        int width, height;
        float divisor;
        // The height is the screen height over the divisor and `up` is half of that height: 1920 /
        // 10 gives 192 and 96.
        Vec2 size;
        float up;
    } cases[] = {
        {"iPhone12,1", 1080, 1920, 10.0f, {1080.0f, 192.0f}, 96.0f},
        {"iPad8,1", 1080, 1920, 13.0f, {1080.0f, 1920.0f / 13.0f}, 960.0f / 13.0f},
        {"iPad13,4", 1668, 2388, 13.0f, {1668.0f, 2388.0f / 13.0f}, 1194.0f / 13.0f},
        {"Desktop", 540, 960, 10.0f, {540.0f, 96.0f}, 48.0f},
        {"Pixel 7", 1080, 2400, 10.0f, {1080.0f, 240.0f}, 120.0f},
        {"ipad", 1080, 1920, 10.0f, {1080.0f, 192.0f}, 96.0f},  // the model names are case-sensitive
    };
    for (const auto& c : cases) {
        GameWorld g;
        Device& device = Device::of(g.world);
        device.setModelName(c.model);
        device.setScreenSize(c.width, c.height);
        g.world.scenes().findTemplate("BannerFrame")->instantiate(g.world);

        const auto* banner = g.world.findComponent<BannerUI>();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->BannerOran, c.divisor) << c.model;
        ASSERT_NE(banner->bannerBackGround, nullptr);
        const auto* rect = banner->object().getComponent<UiRect>();
        EXPECT_EQ(rect->size(), c.size) << c.model;
        EXPECT_FLOAT_EQ(rect->anchoredPosition().y, c.up) << c.model;
        EXPECT_EQ(rect->anchoredPosition().x, 0.0f) << c.model;
    }
}

TEST(BannerUI, TheLayoutIsDoneOnce) {
    GameWorld g;
    Device& device = Device::of(g.world);
    device.setModelName("iPhone14,2");
    SceneObject& frame = g.world.scenes().findTemplate("BannerFrame")->instantiate(g.world);
    const auto* rect = frame.getComponentInChildren<UiRect>();
    ASSERT_NE(rect, nullptr);
    device.setScreenSize(720, 1280);
    // A layout redone for the 720 x 1280 screen would give 720 x 128 here, so the old size shows
    // that the setter triggers nothing.
    EXPECT_EQ(rect->size(), Vec2(1080.0f, 192.0f)) << "a later screen size leaves the strip alone";
}

}  // namespace
}  // namespace ys
