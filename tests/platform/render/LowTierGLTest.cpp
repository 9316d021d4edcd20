// The low tier's frame: the 3D scene drawn at half the resolution and stretched over the
// window, the screen's UI sharp on top at the window's own, and dark discs on the floor
// instead of a shadow map.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/BlobShadows.h"
#include "platform/render/Light.h"
#include "platform/services/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace ys {
namespace {

using test::RenderFixture;

constexpr Color kLowTierRed{1.0f, 0.0f, 0.0f, 1.0f};

bool pixelNear(const Vec4& pixel, const Color& color) {
    return glm::length(Vec3(pixel) - Vec3(color)) < 0.05f;
}

class LowTierGL : public RenderFixture {
  protected:
    /// A lit floor under the camera's view and a sun straight overhead.
    void sunlitFloor() {
        world.createObject("Sun").addComponent<Light>().object().transform().setEulerAngles({90, 0, 0});
        shape(MeshKind::Plane, {0, -1, 10}, Color(1.0f), {20, 0, 30}).material().lit = true;
    }

    float brightnessAt(const Image& image, const Vec3& point) const {
        const Vec3 at = camera->worldToScreen(point);
        return Vec3(image.pixel(static_cast<int>(at.x), static_cast<int>(at.y))).g;
    }
};

TEST_F(LowTierGL, TheSceneIsDrawnAtHalfTheResolutionAndFillsTheWindow) {
    // A red box low on the right: where it lands shows the stretched scene lines up with the
    // window, and the corners that it leaves show the clear colour drawn to the edges.
    shape(MeshKind::Box, {1.2f, -1.5f, 6}, kLowTierRed);
    struct Case {
        RenderQuality tier;
        int sceneWidth;
        int sceneHeight;
    };
    double column[2] = {};
    int i = 0;
    for (const Case& c :
         {Case{RenderQuality::High, kWidth, kHeight}, Case{RenderQuality::Low, kWidth / 2, kHeight / 2}}) {
        renderer->setQuality(c.tier);
        const Image image = frame();
        EXPECT_EQ(renderer->sceneWidth(), c.sceneWidth);
        EXPECT_EQ(renderer->sceneHeight(), c.sceneHeight);
        EXPECT_EQ(renderer->width(), kWidth) << "the window keeps its size";
        for (const auto& [x, y] :
             {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
            EXPECT_TRUE(pixelNear(image.pixel(x, y), kClear)) << x << "," << y;
        column[i++] = meanColumnOf(image, kLowTierRed);
    }
    EXPECT_GT(column[0], kWidth / 2.0) << "right of the middle";
    EXPECT_NEAR(column[1], column[0], 1.5) << "the same place at both tiers";
}

TEST_F(LowTierGL, EachScenePixelCoversItsOwnBlockOfTheWindowWithNoBlendAtEdges) {
    // A round shape's slanted outline: a filtered stretch would leave colours between red and
    // the clear along it.
    shape(MeshKind::Sphere, {0, 0, 6}, kLowTierRed, Vec3(2.0f));
    renderer->setQuality(RenderQuality::Low);
    const Image image = frame();
    int red = 0;
    int between = 0;
    int unlikeTwin = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Vec4 p = image.pixel(x, y);
            if (pixelNear(p, kLowTierRed)) {
                ++red;
            } else if (!pixelNear(p, kClear)) {
                ++between;
            }
            // The window pixel's twin in the same 2 x 2 block.
            const Vec4 twin = image.pixel(x ^ 1, y ^ 1);
            if (glm::length(p - twin) > 0.01f) ++unlikeTwin;
        }
    }
    EXPECT_GT(red, 1000) << "the sphere is in view";
    EXPECT_EQ(between, 0);
    EXPECT_EQ(unlikeTwin, 0);
}

TEST_F(LowTierGL, TheScreensUiStaysSharpOverTheSmallerScene) {
    renderer->setQuality(RenderQuality::Low);
    Device::of(world).setScreenSize(kWidth, kHeight);
    UiSystem::of(world);
    SceneObject& screen = world.createObject("Canvas");
    screen.addComponent<Canvas>();
    // Two window pixels wide (the reference canvas is six times this window), from 89 to 91:
    // drawn at half the resolution it would smear over four.
    SceneObject& line = world.createObject("Line", &screen);
    auto& rect = line.addComponent<UiRect>();
    rect.sizeDelta = {12.0f, 600.0f};
    line.addComponent<UiImage>().color = kLowTierRed;

    const Image image = frame();
    const int row = kHeight / 2;
    EXPECT_TRUE(pixelNear(image.pixel(89, row), kLowTierRed));
    EXPECT_TRUE(pixelNear(image.pixel(90, row), kLowTierRed));
    EXPECT_TRUE(pixelNear(image.pixel(88, row), kClear)) << "no smear to the left";
    EXPECT_TRUE(pixelNear(image.pixel(91, row), kClear)) << "nor to the right";
}

TEST_F(LowTierGL, TheSceneLeavesOutOnlyTheRowsAnOpaqueBarOfTheUiCovers) {
    renderer->setQuality(RenderQuality::Low);
    Device::of(world).setScreenSize(kWidth, kHeight);
    UiSystem::of(world);
    SceneObject& screen = world.createObject("Canvas");
    screen.addComponent<Canvas>();
    // Red from the middle of the window down past its bottom edge.
    shape(MeshKind::Box, {0, -2.0f, 5}, kLowTierRed, {6, 4, 1});
    constexpr Color kBar{0.0f, 1.0f, 0.0f, 1.0f};
    struct Case {
        const char* what;
        float alpha;
        float widthShare;
        float lift;
        int covered;
    };
    // The reference canvas is six times this window: 240 units are 40 window pixels.
    for (const Case& c :
         {Case{"opaque, as wide as the window", 1.0f, 1.0f, 0.0f, 40},
          Case{"see-through", 0.5f, 1.0f, 0.0f, 0}, Case{"narrower than the window", 1.0f, 0.9f, 0.0f, 0},
          Case{"off the bottom edge", 1.0f, 1.0f, 60.0f, 0}}) {
        SCOPED_TRACE(c.what);
        SceneObject& bar = world.createObject("Bar", &screen);
        auto& rect = bar.addComponent<UiRect>();
        rect.anchorMin = {0.5f - c.widthShare / 2, 0.0f};
        rect.anchorMax = {0.5f + c.widthShare / 2, 0.0f};
        rect.pivot = {0.5f, 0.0f};
        rect.sizeDelta = {0.0f, 240.0f};
        rect.setAnchoredPosition({0.0f, c.lift});
        bar.addComponent<UiImage>().color = Color(kBar.r, kBar.g, kBar.b, c.alpha);

        const Image image = frame();
        EXPECT_EQ(renderer->stats().coveredRows, c.covered);
        const int barTop = kHeight - 40 - static_cast<int>(c.lift / 6.0f);
        EXPECT_TRUE(pixelNear(image.pixel(kWidth / 2, barTop - 1), kLowTierRed)) << "the scene over the bar";
        if (c.lift > 0.0f) {
            EXPECT_TRUE(pixelNear(image.pixel(kWidth / 2, kHeight - 1), kLowTierRed)) << "and under it";
        }
        if (c.covered > 0) {
            EXPECT_TRUE(pixelNear(image.pixel(kWidth / 2, kHeight - 40), kBar)) << "the bar's top row";
            EXPECT_TRUE(pixelNear(image.pixel(kWidth / 2, kHeight - 1), kBar));
        }
        bar.setActive(false);
    }
}

TEST_F(LowTierGL, ADarkDiscLiesUnderAShapeAtTheLowTierAndNoneAtTheHigh) {
    sunlitFloor();
    // Half a unit over the floor: the camera sees the floor right under it, and aside.
    auto& box = shape(MeshKind::Box, {0, 0, 8}, kLowTierRed);
    const Vec3 under{0, -1, 8};
    const Vec3 aside{1.5f, -1, 8};

    renderer->setQuality(RenderQuality::Low);
    const Image low = frame();
    EXPECT_EQ(renderer->stats().blobShadows, 1);
    EXPECT_EQ(renderer->stats().shadowCasters, 0) << "no shadow map";
    EXPECT_LT(brightnessAt(low, under), 0.85f * brightnessAt(low, aside));
    EXPECT_NEAR(brightnessAt(low, {0, -1, 5}), brightnessAt(low, {1.0f, -1, 5}), 0.02f)
        << "the disc ends short of the camera";

    box.object().transform().setPosition({0, BlobShadows::kMaxHeight + 1.0f, 8});
    const Image lifted = frame();
    EXPECT_EQ(renderer->stats().blobShadows, 0) << "too high over the floor";
    EXPECT_NEAR(brightnessAt(lifted, under), brightnessAt(lifted, aside), 0.02f);

    box.object().transform().setPosition({0, 0, 8});
    renderer->setQuality(RenderQuality::High);
    frame();
    EXPECT_EQ(renderer->stats().blobShadows, 0) << "the high tier has its shadow map";
    EXPECT_GT(renderer->stats().shadowCasters, 0);
}

}  // namespace
}  // namespace ys
