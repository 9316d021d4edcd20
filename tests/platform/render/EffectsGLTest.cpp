/*
 * Draws particles, trails and textured materials and judges them by the colours of the finished
 * picture. Most tests place an object at a known point, draw a frame and read back the pixels
 * where the camera projects that point. The particle test also checks the renderer's own count.
 * Pictures come from a two-pixel file written to a temporary assets folder, which must be set as
 * the assets root before a material asks for it.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/Trail.h"
#include "platform/render/RenderQuality.h"
#include "platform/scene/SceneManager.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using test::RenderFixture;

/// Pixels of the picture within `tolerance` of `color`.
int countNear(const Image& image, const Color& color, float tolerance) {
    // Distance is measured over red, green and blue together and alpha is ignored. Channels run
    // from 0 to 1, so pure red and pure green lie about 1.41 apart.
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (glm::length(Vec3(image.pixel(x, y)) - Vec3(color)) < tolerance) ++n;
    return n;
}

/// Writes the picture "halves" into the assets folder `assets`: red on the left, blue on the
/// right.
bool writeHalvesPicture(const std::filesystem::path& assets) {
    Image picture;
    picture.width = 2;
    picture.height = 1;
    // One row of two pixels, four bytes each in the order red, green, blue, alpha. The array has
    // to stay width x height x 4 long, here 8.
    picture.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    return writePng(picture, assets / "pictures" / "halves.png");
}

class EffectsGL : public RenderFixture {};

TEST_F(EffectsGL, LiveParticlesAreDrawnWhereTheyAreAndDeadOnesAreNot) {
    SceneObject& o = world.createObject("Sparks");
    o.transform().setPosition({0, 0, 6});
    auto& sparks = o.addComponent<ParticleSystem>();
    // Starting by itself and steady emission are both turned off, so the burst is the sole source
    // of particles and the count can be exact. Zero speed keeps all five at the emitter.
    sparks.playOnAwake = false;
    sparks.rateOverTime = 0.0f;
    sparks.startSpeed = 0.0f;
    sparks.startSize = 0.6f;
    sparks.startLifetime = 0.5f;
    sparks.startColor = {0, 1, 0, 1};
    sparks.bursts = {ParticleBurst{0.0f, 5}};
    sparks.play();
    const Image lit = frame();
    EXPECT_EQ(renderer->stats().particles, 5);
    EXPECT_GT(countNear(lit, {0, 1, 0, 1}, 0.1f), 50) << "green sprites at the emitter";
    EXPECT_TRUE(glm::length(Vec3(lit.pixel(kWidth / 2, kHeight / 2)) - Vec3(0, 1, 0)) < 0.1f);

    // Twice the lifetime of 0.5, so the whole burst has died by the next picture.
    world.runFor(1.0);
    const Image gone = frame();
    EXPECT_EQ(renderer->stats().particles, 0);
    // The tolerance is wider than for the lit picture, so even a faded green left behind would be
    // counted.
    EXPECT_EQ(countNear(gone, {0, 1, 0, 1}, 0.3f), 0);
}

TEST_F(EffectsGL, ATrailIsARibbonAlongThePathItsObjectTook) {
    SceneObject& o = world.createObject("Bullet");
    o.transform().setPosition({-1.5f, 0, 6});
    auto& trail = o.addComponent<Trail>();
    // Has to outlast the frames run below, or the start of the ribbon would be gone before the
    // picture is taken.
    trail.time = 10.0f;
    trail.startWidth = trail.endWidth = 0.3f;
    trail.startColor = trail.endColor = {1, 0, 1, 1};
    // Moves from x -1.5 to 1.5 in steps of 0.1, running a frame at each of the 31 stops so the
    // trail can follow. A single jump would not give it the path between.
    for (int i = 0; i <= 30; ++i) {
        o.transform().setPosition({-1.5f + 0.1f * static_cast<float>(i), 0, 6});
        world.runFrame();
    }
    const Image image = frame();
    // Both samples lie 0.3 inside the ends of the path. The third is 0.6 above it, well clear of
    // the ribbon, which reaches only 0.15 to either side.
    const Vec3 start = camera->worldToScreen({-1.2f, 0, 6});
    const Vec3 end = camera->worldToScreen({1.2f, 0, 6});
    const Vec3 above = camera->worldToScreen({0, 0.6f, 6});
    const auto magenta = [&](const Vec3& at) {
        return glm::length(Vec3(image.pixel(static_cast<int>(at.x), static_cast<int>(at.y))) -
                           Vec3(1, 0, 1)) < 0.1f;
    };
    EXPECT_TRUE(magenta(start));
    EXPECT_TRUE(magenta(end));
    EXPECT_FALSE(magenta(above)) << "the ribbon is as wide as the trail, no wider";
}

TEST(MaterialTextureGL, ATexturedMaterialShowsItsPictureTintedByItsColour) {
    test::TempDir dir;
    ASSERT_TRUE(writeHalvesPicture(dir.path()));

    WindowOptions options;
    options.offscreen = true;
    options.width = 120;
    options.height = 120;
    // Without a graphics context the test is skipped, not failed. The window is declared before
    // the world, so it is also destroyed after it.
    auto window = Window::open(options);
    if (!window) GTEST_SKIP() << "no offscreen GL ES 3 context here";
    World world;
    world.assets().setRoot(dir.path());
    auto& renderer = world.addSystem<Renderer>(world);
    renderer.setViewportSize(120, 120);
    world.createObject("Camera").addComponent<Camera>();
    SceneObject& quad = world.createObject("Quad");
    quad.transform().setPosition({0, 0, 2});
    quad.transform().setEulerAngles({-90, 0, 0});  // the plane's face turned to the camera
    auto& filter = quad.addComponent<MeshFilter>();
    filter.kind = MeshKind::Plane;
    filter.size = {2, 0, 2};
    auto& r = quad.addComponent<MeshRenderer>();
    r.material().texture.name = "halves";
    // Unlit, so that the pixels show the picture's colours without shading from lights or from the
    // angle of the face.
    r.material().lit = false;
    renderer.draw(world);
    const Image image = renderer.readPixels();
    // A quarter and three quarters of the way across the 120 pixels, far from the seam between red
    // and blue at 60, where filtering could mix them.
    const Color left = image.pixel(30, 60);
    const Color right = image.pixel(90, 60);
    EXPECT_GT(left.r, 0.8f);
    EXPECT_LT(left.b, 0.2f);
    EXPECT_GT(right.b, 0.8f);
    EXPECT_LT(right.r, 0.2f);
    // Frees the graphics objects while the window and its context are still there.
    renderer.releaseGpu();
}

/// The fixture's world with an assets folder of its own holding the picture "halves".
class PicturesGL : public RenderFixture {
  protected:
    // The folder is filled and made the root before the base class sets up the rest. If writing
    // fails, the assertion leaves SetUp early and the test body does not run.
    void SetUp() override {
        ASSERT_TRUE(writeHalvesPicture(dir.path()));
        world.assets().setRoot(dir.path());
        RenderFixture::SetUp();
    }

    test::TempDir dir;
};

TEST_F(PicturesGL, PlainShapesDrawnBeforeAndAfterATexturedOneKeepTheirOwnColours) {
    // Near to far, so drawn in this order: plain, textured, plain. Shapes without a picture
    // and with one are drawn by different programs, switched between the batches.
    shape(MeshKind::Box, {0.0f, 1.6f, 5.0f}, Color(0, 1, 0, 1));
    SceneObject& quad = shape(MeshKind::Plane, {0.0f, 0.0f, 6.0f}, Color(1.0f), {2, 0, 2}).object();
    quad.transform().setEulerAngles({-90, 0, 0});  // the plane's face turned to the camera
    quad.getComponent<MeshRenderer>()->material().texture.name = "halves";
    shape(MeshKind::Sphere, {0.0f, -1.9f, 7.0f}, Color(1, 1, 0, 1), Vec3(1.4f));
    // Projects a world point and cuts the result down to whole pixels. It does no range check, so
    // the point has to be in view.
    const auto pixelAt = [&](const Image& image, const Vec3& point) {
        const Vec3 at = camera->worldToScreen(point);
        return Vec3(image.pixel(static_cast<int>(at.x), static_cast<int>(at.y)));
    };
    for (const RenderQuality tier : {RenderQuality::Low, RenderQuality::High}) {
        SCOPED_TRACE(tier == RenderQuality::Low ? "low" : "high");
        // The same scene and renderer serve both tiers, so the second pass also checks that the
        // switch leaves colours intact.
        renderer->setQuality(tier);
        frame();  // the picture is read and uploaded on its first frame
        const Image image = frame();
        EXPECT_LT(glm::length(pixelAt(image, {0.0f, 1.6f, 5.0f}) - Vec3(0, 1, 0)), 0.1f) << "green box";
        // The plane is 2 wide and centred on x 0, so -0.5 and 0.5 are the middles of its red and
        // blue halves.
        EXPECT_LT(glm::length(pixelAt(image, {-0.5f, 0.0f, 6.0f}) - Vec3(1, 0, 0)), 0.1f) << "picture's left";
        EXPECT_LT(glm::length(pixelAt(image, {0.5f, 0.0f, 6.0f}) - Vec3(0, 0, 1)), 0.1f) << "picture's right";
        EXPECT_LT(glm::length(pixelAt(image, {0.0f, -1.9f, 7.0f}) - Vec3(1, 1, 0)), 0.1f) << "yellow ball";
    }
}

}  // namespace
}  // namespace ys
