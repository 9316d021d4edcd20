// What the renderer leaves out of a frame, what still casts a shadow into it, the cost of the
// first frame and the quality tiers, drawn offscreen.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/Light.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/ViewVolume.h"

namespace ys {
namespace {

using test::RenderFixture;

constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

class CullingGL : public RenderFixture {
  protected:
    /// A lit floor under the camera's view and a sun straight overhead.
    MeshRenderer& sunlitFloor() {
        world.createObject("Sun").addComponent<Light>().object().transform().setEulerAngles({90, 0, 0});
        auto& floor = shape(MeshKind::Plane, {0, -1, 10}, Color(1.0f), {20, 0, 30});
        floor.material().lit = true;
        return floor;
    }

    float brightnessAt(const Image& image, const Vec3& point) const {
        const Vec3 at = camera->worldToScreen(point);
        return Vec3(image.pixel(static_cast<int>(at.x), static_cast<int>(at.y))).g;
    }
};

TEST_F(CullingGL, ShapesShrunkToNothingOrInactiveAreNeitherDrawnNorCast) {
    sunlitFloor();
    auto& shrunk = shape(MeshKind::Box, {0, 0, 4}, kRed);
    shrunk.object().transform().setLocalScale(Vec3(0.0f));
    // The rig's spare guns: models under a parent kept at scale 0.
    SceneObject& holder = world.createObject("Guns");
    holder.transform().setLocalScale(Vec3(0.0f));
    auto& child = shape(MeshKind::Sphere, {0, 0, 4}, kRed);
    child.object().setParent(&holder, false);
    auto& inactive = shape(MeshKind::Cylinder, {0, 0, 4}, kRed);
    inactive.object().setActive(false);

    // The high tier casts into its shadow map, the low one puts discs on the floor; the floor
    // itself is in the map but too broad for a disc.
    const auto cast = [this] {
        const RenderStats& s = renderer->stats();
        return renderer->tier() == RenderQuality::High ? s.shadowCasters - 1 : s.blobShadows;
    };
    for (const RenderQuality tier : {RenderQuality::High, RenderQuality::Low}) {
        renderer->setQuality(tier);
        shrunk.object().transform().setLocalScale(Vec3(0.0f));
        const Image image = frame();
        EXPECT_FALSE(image.pixel(kWidth / 2, kHeight / 2).r > 0.6f &&
                     image.pixel(kWidth / 2, kHeight / 2).g < 0.3f);
        EXPECT_EQ(renderer->stats().objects, 1) << "the floor alone";
        EXPECT_EQ(cast(), 0) << "the floor alone";

        shrunk.object().transform().setLocalScale(Vec3(0.5f));
        frame();
        EXPECT_EQ(renderer->stats().objects, 2) << "grown back, it is drawn again";
        EXPECT_EQ(cast(), 1) << "and casts again";
    }
}

TEST_F(CullingGL, ShapesBehindTheCameraOrPastTheFarDistanceAreNotDrawn) {
    // The low tier also leaves out shapes under a pixel, which a box this far away is.
    renderer->setQuality(RenderQuality::High);
    shape(MeshKind::Box, {0, 0, 5}, kRed);
    auto& other = shape(MeshKind::Box, {0, 0, 5}, kRed);
    struct Case {
        const char* what;
        Vec3 position;
        int drawn;
    };
    const Case cases[] = {
        {"in front", {0, 0, 8}, 2},
        {"behind the camera", {0, 0, -6}, 1},
        {"off to the side", {40, 0, 8}, 1},
        {"short of the far distance", {0, 0, ViewVolume::kFarDistance - 5}, 2},
        {"past the far distance", {0, 0, ViewVolume::kFarDistance + 5}, 1},
    };
    for (const Case& c : cases) {
        other.object().transform().setPosition(c.position);
        frame();
        EXPECT_EQ(renderer->stats().objects, c.drawn) << c.what;
    }
}

TEST_F(CullingGL, RoundShapesTakeTheSegmentsTheirSizeOnScreenNeedsAndFewerAtTheLowTier) {
    // A ball of diameter 1 straight ahead; its triangles at each detail: 32 segments by 16
    // rings, 16 by 8, 8 by 4 and 4 by 2, less the slivers at the poles. The low tier's picture
    // has half the pixels across and allows a pixel's stray where the high allows half of one,
    // so it steps down twice as near; what spans under half of its pixels goes.
    auto& ball = shape(MeshKind::Sphere, {0, 0, 4}, kRed);
    struct Case {
        float depth;
        int high;
        int low;
    };
    const Case cases[] = {
        {4.0f, 960, 224}, {12.0f, 224, 48}, {50.0f, 48, 8}, {150.0f, 8, 8}, {270.0f, 8, 0},
    };
    for (const Case& c : cases) {
        ball.object().transform().setPosition({0, 0, c.depth});
        for (const auto& [tier, triangles] :
             {std::pair{RenderQuality::High, c.high}, {RenderQuality::Low, c.low}}) {
            renderer->setQuality(tier);
            frame();
            EXPECT_EQ(renderer->stats().triangles, triangles)
                << "at depth " << c.depth << (tier == RenderQuality::High ? ", high" : ", low");
            EXPECT_EQ(renderer->stats().objects, triangles > 0 ? 1 : 0);
        }
    }
}

TEST_F(CullingGL, FlatFacesAreCutIntoCellsTwiceAsLongAtTheLowTier) {
    // A floor 20 by 30: 4 by 6 cells of 5 units at high, 2 by 3 of 10 at low; two triangles each.
    shape(MeshKind::Plane, {0, -1, 10}, kRed, {20, 0, 30});
    for (const auto& [tier, triangles] : {std::pair{RenderQuality::High, 48}, {RenderQuality::Low, 12}}) {
        renderer->setQuality(tier);
        frame();
        EXPECT_EQ(renderer->stats().triangles, triangles) << (tier == RenderQuality::High ? "high" : "low");
    }
}

TEST_F(CullingGL, ALongThinShapeTakesTheSegmentsOfItsWidthNotOfItsLength) {
    renderer->setQuality(RenderQuality::High);
    // A pole 0.3 wide and 12 long, its middle 12 ahead: its bounding ball is 100 times as wide on
    // screen as the pole, and would ask for the full 32 segments. It is cut into three cells
    // along its length (for the world bend): two triangles per segment per cell, one per
    // segment in each cap.
    shape(MeshKind::Cylinder, {0, 0, 12}, kRed, {0.3f, 12.0f, 0.3f});
    frame();
    const int segments = renderer->stats().triangles / (3 * 2 + 2);
    EXPECT_EQ(renderer->stats().triangles % (3 * 2 + 2), 0);
    EXPECT_EQ(segments, 16) << "about 7 pixels' radius, which half a pixel's stray gives 16";
}

TEST_F(CullingGL, AShapeOutOfViewStillCastsItsShadowIntoViewAtTheHighTier) {
    renderer->setQuality(RenderQuality::High);
    sunlitFloor();
    // High over the floor at depth 8: above the top of the picture, its shadow below on the floor.
    auto& caster = shape(MeshKind::Box, {0, 7, 8}, kRed, {2, 1, 2});
    ASSERT_FALSE(
        ViewVolume(FrameView{camera->projectionMatrix() * camera->viewMatrix()}).sees({{0, 7, 8}, 1.5f}))
        << "the caster is out of the camera's view";
    const Vec3 under{0, -1, 8};
    const Vec3 aside{2.1f, -1, 8};

    const Image shadowed = frame();
    EXPECT_EQ(renderer->stats().objects, 1) << "the floor alone is drawn";
    EXPECT_EQ(renderer->stats().shadowCasters, 2) << "the caster is in the shadow map all the same";
    EXPECT_LT(brightnessAt(shadowed, under), 0.85f * brightnessAt(shadowed, aside));

    caster.object().setActive(false);
    const Image open = frame();
    EXPECT_NEAR(brightnessAt(open, under), brightnessAt(open, aside), 0.02f) << "no caster, no shadow";
}

TEST_F(CullingGL, TheFirstFrameOncePreparedAndTheFirstFrameOfANewTierBuildNoShader) {
    sunlitFloor();
    shape(MeshKind::Box, {0, 0, 5}, kRed);
    auto& glass = shape(MeshKind::Sphere, {0.5f, 0, 4}, Color(0.2f, 0.9f, 0.2f, 0.5f));
    glass.material().transparent = true;
    renderer->prepare(world);
    const int before = ShaderProgram::built();
    frame();
    EXPECT_EQ(ShaderProgram::built(), before);
    for (const RenderQuality tier : {RenderQuality::High, RenderQuality::Low}) {
        renderer->setQuality(tier);
        const int now = ShaderProgram::built();
        frame();
        EXPECT_EQ(ShaderProgram::built(), now);
        EXPECT_EQ(renderer->tier(), tier);
    }
}

TEST_F(CullingGL, TheSoftwareGlHereStartsAtTheLowTier) {
    const std::string name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_EQ(renderer->quality(), RenderQuality::Auto);
    EXPECT_EQ(renderer->tier(), tierForGlRenderer(name)) << name;
    renderer->setQuality(RenderQuality::High);
    for (int i = 0; i < 3 * FrameTimeWatch::kWindow; ++i) renderer->noteFrameTime(0.2);
    EXPECT_EQ(renderer->tier(), RenderQuality::High) << "a forced tier stays";
}

}  // namespace
}  // namespace ys
