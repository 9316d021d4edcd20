// What the camera can see of the bent world, and what the renderer therefore leaves out.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/ViewVolume.h"

namespace ys {
namespace {

/// A camera at the origin looking along +z, 60 degrees high, portrait, seeing out to 500.
FrameView viewAlongZ(float bend) {
    FrameView view;
    view.viewProjection = glm::perspectiveLH_NO(glm::radians(60.0f), 0.5625f, 0.3f, 500.0f) *
                          glm::lookAtLH(Vec3(0.0f), Vec3(0, 0, 1), Vec3(0, 1, 0));
    view.bend = bend;
    return view;
}

TEST(ViewVolume, SeesWhatTheBentPictureShows) {
    struct Case {
        const char* what;
        float bend;
        BoundingSphere sphere;
        bool seen;
    };
    const Case cases[] = {
        {"straight ahead", 0.0f, {{0, 0, 10}, 1}, true},
        {"behind the camera", 0.0f, {{0, 0, -5}, 1}, false},
        {"behind, but reaching past the near plane", 0.0f, {{0, 0, -0.5f}, 1}, true},
        {"beside the camera, out of the side", 0.0f, {{20, 0, 5}, 1}, false},
        {"just past the edge, its rim still in", 0.0f, {{3.6f, 0, 10}, 1}, true},
        {"short of the far distance", 0.0f, {{0, 0, ViewVolume::kFarDistance - 2}, 1}, true},
        {"past the far distance", 0.0f, {{0, 0, ViewVolume::kFarDistance + 2}, 1}, false},
        // At depth 60 a bend of 0.01 draws a point 36 units to the right; the view is 39 wide there.
        {"left of the view, bent into it", 0.01f, {{-36, 0, 60}, 1}, true},
        {"left of the view unbent", 0.0f, {{-36, 0, 60}, 1}, false},
        {"ahead, bent out of the view", 0.01f, {{0, 0, 60}, 1}, false},
        {"near, where the bend hardly moves it", 0.01f, {{0, 0, 5}, 1}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ViewVolume(viewAlongZ(c.bend)).sees(c.sphere), c.seen) << c.what;
}

TEST(ViewVolume, ABentSphereHoldsTheShiftOfItsNearAndFarDepths) {
    const ViewVolume volume(viewAlongZ(0.01f));
    const BoundingSphere drawn = volume.bent({{0, 0, 20}, 2});
    // Depth 18 moves 3.24 right, depth 22 moves 4.84.
    EXPECT_NEAR(drawn.centre.x, (3.24f + 4.84f) / 2, 1e-3f);
    EXPECT_NEAR(drawn.radius, 2 + (4.84f - 3.24f) / 2, 1e-3f);
}

TEST(ViewVolume, ScreenBoxesAreTheWholePlaneForSpheresAroundTheCamera) {
    const ViewVolume volume(viewAlongZ(0.0f));
    const Vec4 ahead = volume.screenBox({{0, 0, 10}, 1});
    EXPECT_LT(ahead.x, 0.0f);
    EXPECT_GT(ahead.z, 0.0f);
    EXPECT_LT(ahead.z - ahead.x, 1.0f) << "a ball at 10 covers a part of the screen";
    const Vec4 around = volume.screenBox({{0, 0, 0.5f}, 1});
    EXPECT_TRUE(std::isinf(around.x) && std::isinf(around.z));
}

TEST(ViewVolume, LargestScaleIsZeroOnlyForAShapeShrunkToAPoint) {
    EXPECT_FLOAT_EQ(largestScale(glm::scale(Mat4(1.0f), Vec3(0.0f))), 0.0f);
    EXPECT_FLOAT_EQ(largestScale(glm::scale(Mat4(1.0f), Vec3(0.0f, 2.0f, 0.0f))), 2.0f) << "flat, still seen";
    const Mat4 turned = glm::rotate(Mat4(1.0f), 1.0f, Vec3(0, 1, 0)) * glm::scale(Mat4(1.0f), Vec3(3.0f));
    EXPECT_NEAR(largestScale(turned), 3.0f, 1e-5f);
}

}  // namespace
}  // namespace ys
