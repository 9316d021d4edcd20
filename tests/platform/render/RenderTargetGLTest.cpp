// The target a frame is drawn into, with and without multisampling, as the window changes size,
// and the high tier's smoothing of the scene's edges on its way to the window.
#include <gtest/gtest.h>

#include "RenderFixture.h"

namespace ys {
namespace {

constexpr Color kTargetRed{1.0f, 0.0f, 0.0f, 1.0f};

class RenderTargetGL : public test::RenderFixture, public ::testing::WithParamInterface<int> {};

TEST_P(RenderTargetGL, EachFrameFillsTheSizeOfItsOwnViewport) {
    renderer->setSamples(GetParam());
    shape(MeshKind::Box, {0, 0, 4}, kTargetRed);
    // Up from a quarter of the window and back down: a target left at a smaller size than the
    // frame would leave part of the frame undrawn.
    for (const auto& [w, h] :
         {std::pair{kWidth / 2, kHeight / 2}, {kWidth, kHeight}, {kWidth / 2, kHeight / 2}}) {
        renderer->setViewportSize(w, h);
        camera->setPixelSize(w, h);
        const Image image = frame();
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        const Color centre = image.pixel(w / 2, h / 2);
        EXPECT_GT(centre.r, 0.6f) << w << "x" << h << ": the cube is in the middle";
        EXPECT_LT(centre.g, 0.3f) << w << "x" << h;
        for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_LT(glm::length(Vec3(image.pixel(x, y)) - Vec3(kClear)), 1.5f / 255.0f)
                << w << "x" << h << " corner " << x << "," << y;
    }
}

class SmoothEdgesGL : public test::RenderFixture {};

TEST_F(SmoothEdgesGL, TheHighTiersSlantedEdgesStepThroughTheColoursBetween) {
    renderer->setQuality(RenderQuality::High);
    // A wide red box turned 20 degrees: its top edge climbs a pixel every three across.
    auto& box = shape(MeshKind::Box, {0, 0, 6}, kTargetRed, {3.0f, 3.0f, 0.1f});
    box.object().transform().setEulerAngles({0, 0, 20});
    const Image image = frame();
    const auto between = [](const Color& c) {
        return glm::length(Vec3(c) - Vec3(kTargetRed)) > 0.15f && glm::length(Vec3(c) - Vec3(kClear)) > 0.15f;
    };
    // Down each column in the middle third, from the clear colour above into the box.
    int columns = 0;
    int softened = 0;
    for (int x = kWidth / 3; x < 2 * kWidth / 3; ++x) {
        int y = 0;
        while (y < kHeight && glm::length(Vec3(image.pixel(x, y)) - Vec3(kClear)) < 0.15f) ++y;
        if (y == kHeight) continue;
        ++columns;
        if (between(image.pixel(x, y))) ++softened;
    }
    ASSERT_GT(columns, kWidth / 4) << "the edge crosses the middle third";
    EXPECT_GT(softened, columns / 2) << "most steps of the edge are blended";
    EXPECT_TRUE(glm::length(Vec3(image.pixel(kWidth / 2, kHeight / 2)) - Vec3(kTargetRed)) < 1.5f / 255.0f)
        << "inside, the box keeps its own colour";
    EXPECT_TRUE(glm::length(Vec3(image.pixel(2, 2)) - Vec3(kClear)) < 1.5f / 255.0f)
        << "and so does the clear";
}

INSTANTIATE_TEST_SUITE_P(Samples, RenderTargetGL, ::testing::Values(0, 4),
                         [](const auto& param) { return param.param == 0 ? "Direct" : "Multisampled"; });

}  // namespace
}  // namespace ys
