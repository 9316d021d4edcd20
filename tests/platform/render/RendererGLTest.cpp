/*
 * Draws small scenes offscreen and checks the pixels read back, along with the renderer's counts
 * of objects and draw calls where those matter. Shapes come from the fixture, which makes them
 * unlit, so their colours can be compared directly unless a test changes the material. Where a
 * shape should appear is taken from the camera's worldToScreen or from the mean column of its
 * colour. The bend and shadow tests draw one frame with the effect and one without, and compare
 * the two.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/WorldBend.h"
#include "platform/tween/TweenEngine.h"

namespace ys {
namespace {

using test::RenderFixture;

constexpr Color kRendererRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

Material named(std::string name, const Color& color) {
    Material m;
    m.name = std::move(name);
    m.color = color;
    return m;
}

// Distance over red, green and blue together; alpha is ignored. At the 1.5/255 used for the clear
// colour, two channels may each be off by one 8-bit step (1.41) but not all three (1.73).
bool near(const Color& a, const Color& b, float tolerance) {
    return glm::length(Vec3(a) - Vec3(b)) <= tolerance;
}

bool reddish(const Color& c) {
    return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f;
}

class RendererGL : public RenderFixture {};

TEST_F(RendererGL, RedCubeAtTheCentreOverTheClearColour) {
    shape(MeshKind::Box, {0, 0, 4}, kRendererRed);
    const Image image = frame();
    EXPECT_TRUE(reddish(image.pixel(kWidth / 2, kHeight / 2))) << "centre is the cube";
    for (const auto& [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
        EXPECT_TRUE(near(image.pixel(x, y), kClear, 1.5f / 255.0f)) << "corner " << x << "," << y;
}

TEST_F(RendererGL, WorldRightIsScreenRightAndUpIsUp) {
    shape(MeshKind::Box, {1.2f, 0.8f, 5}, kRendererRed, Vec3(0.6f));
    const Image image = frame();
    // Screen y counts down from the top, so a point above the camera's axis has a y below half the
    // height.
    const Vec3 expected = camera->worldToScreen({1.2f, 0.8f, 5});
    EXPECT_GT(expected.x, kWidth / 2.0f);
    EXPECT_LT(expected.y, kHeight / 2.0f);
    EXPECT_TRUE(reddish(image.pixel(static_cast<int>(expected.x), static_cast<int>(expected.y))))
        << "the cube is drawn where the camera says it is";
}

TEST_F(RendererGL, WorldBendMovesFarObjectsSidewaysAndLeavesNearOnes) {
    // The near cube sits below the line of sight and the far one above it, so neither hides the
    // other, and their colours let meanColumnOf tell them apart.
    shape(MeshKind::Box, {0, -0.3f, 1.5f}, kGreen, Vec3(0.3f));
    shape(MeshKind::Box, {0, 2.0f, 30.0f}, kRendererRed, Vec3(2.0f));
    const Image straight = frame();
    auto& bend = world.createObject("Bend").addComponent<WorldBend>();
    bend.horizontalBendSize = 0.004f;
    const Image bent = frame();

    const double nearShift = meanColumnOf(bent, kGreen) - meanColumnOf(straight, kGreen);
    const double farShift = meanColumnOf(bent, kRendererRed) - meanColumnOf(straight, kRendererRed);
    // meanColumnOf gives -1 for a colour that is not found, which would turn the shift into a
    // meaningless number.
    ASSERT_GE(meanColumnOf(bent, kRendererRed), 0.0) << "the far cube is still on screen";
    EXPECT_GT(farShift, 30.0) << "a positive bend pushes the far end to the right";
    EXPECT_LT(std::abs(nearShift), 4.0);

    bend.setEnabled(false);
    EXPECT_NEAR(meanColumnOf(frame(), kRendererRed), meanColumnOf(straight, kRendererRed), 0.5)
        << "a disabled bend bends nothing";
}

TEST_F(RendererGL, ChangingOneRenderersColourLeavesTheOtherAndTheSharedMaterial) {
    auto& left = shape(MeshKind::Box, {-1, 0, 5}, kRendererRed, Vec3(0.8f));
    auto& right = shape(MeshKind::Box, {1, 0, 5}, kRendererRed, Vec3(0.8f));
    const Material shared = named("Shared", kRendererRed);
    // setMaterial also drops the own copies that shape made when it set colour and lit. From here
    // both renderers use shared, including its lit flag.
    left.setMaterial(&shared);
    right.setMaterial(&shared);

    const Color grey{0.5f, 0.5f, 0.5f, 1.0f};
    // Asking left for material() gives it a copy of its own, and the tween writes there. The right
    // one is only read through color(), which makes no copy.
    world.tweens().value(&left.material(), &left.object(), left.color(), grey, 0.3f, &Material::applyColor,
                         &left.material());
    world.runFor(0.5);

    EXPECT_EQ(left.color(), grey);
    EXPECT_EQ(right.color(), kRendererRed);
    EXPECT_EQ(shared.color, kRendererRed);
    EXPECT_TRUE(left.hasOwnMaterial());
    EXPECT_FALSE(right.hasOwnMaterial());

    const Image image = frame();
    const Vec3 l = camera->worldToScreen({-1, 0, 5});
    const Vec3 r = camera->worldToScreen({1, 0, 5});
    const Color leftPixel = image.pixel(static_cast<int>(l.x), static_cast<int>(l.y));
    EXPECT_NEAR(leftPixel.r, leftPixel.g, 0.05f) << "grey";
    EXPECT_TRUE(reddish(image.pixel(static_cast<int>(r.x), static_cast<int>(r.y))));
}

TEST_F(RendererGL, SettingASharedMaterialEndsTheTweenOnTheRenderersOwnCopy) {
    auto& cube = shape(MeshKind::Box, {0, 0, 5}, kRendererRed);
    Material& own = cube.material();
    world.tweens().value(&own, &cube.object(), own.color, kGreen, 1.0f, &Material::applyColor, &own);
    // Five frames leave the one-second tween part way, so it is still running when setMaterial
    // discards the copy that own refers to.
    world.runFrames(5);
    const Material blue = named("Blue", {0, 0, 1, 1});
    cube.setMaterial(&blue);
    world.runFor(1.5);  // the copy is gone: the tween must not write into it
    EXPECT_EQ(cube.color(), blue.color);
    EXPECT_FALSE(cube.hasOwnMaterial());
}

TEST_F(RendererGL, ManyShapesOfAKindTakeOneDrawCallPerShapeKind) {
    // The tier is fixed because Low has no shadow map, and the draw calls expected below include a
    // shadow pass.
    renderer->setQuality(RenderQuality::High);
    for (int i = 0; i < 300; ++i) {
        // Each has its own colour (its own material copy) and size, which must not split the
        // batch; all are as far away, so the spheres are drawn at one detail.
        const float size = 0.4f + 0.0005f * static_cast<float>(i);
        // Even numbers are boxes and odd ones spheres, 150 of each, on a 10 by 10 grid at one
        // depth. The grid repeats every 100, so i = 7, 107 and 207 are three spheres in the same
        // place.
        shape(i % 2 == 0 ? MeshKind::Box : MeshKind::Sphere,
              {static_cast<float>(i % 10) - 5.0f, static_cast<float>(i / 10 % 10) - 5.0f, 20.0f},
              Color(static_cast<float>(i) / 300.0f, 0.5f, 0.5f, 1.0f),
              i % 2 == 0 ? Vec3(size, 0.5f, size) : Vec3(0.5f));
    }
    frame();
    EXPECT_EQ(renderer->stats().objects, 300);
    EXPECT_EQ(renderer->stats().drawCalls, 2 * 2)
        << "one per shape kind in the shadow pass and in the colour pass";
}

TEST_F(RendererGL, TransparentShapesBlendOverWhatIsBehind) {
    shape(MeshKind::Box, {0, 0, 8}, kRendererRed, Vec3(3.0f));
    auto& panel = shape(MeshKind::Box, {0, 0, 4}, {0, 0, 1, 0.5f}, {1.0f, 1.0f, 0.1f});
    panel.material().transparent = true;
    panel.material().lit = false;
    const Image image = frame();
    const Color centre = image.pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.b, 0.3f) << "the panel shows";
    EXPECT_GT(centre.r, 0.2f) << "the cube shows through it";
}

TEST_F(RendererGL, TransparentShapesAreDrawnFarToNearWhateverTheirOrder) {
    // The near panel is made first; drawn in that order the far one would end on top.
    auto& nearPanel = shape(MeshKind::Box, {0, 0, 4}, {0, 0, 1, 0.6f}, {1.0f, 1.0f, 0.05f});
    auto& farPanel = shape(MeshKind::Box, {0, 0, 6}, {1, 0, 0, 0.6f}, {3.0f, 3.0f, 0.05f});
    nearPanel.material().transparent = true;
    farPanel.material().transparent = true;
    // With one blended layer per panel, far then near gives red 0.27 and blue 0.70 over the clear
    // colour; near then far would give red 0.63 and blue 0.34 and fail the first check.
    const Color centre = frame().pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.b, centre.r) << "the near panel's colour is on top";
    EXPECT_GT(centre.r, 0.1f) << "the far one shows through";
}

TEST_F(RendererGL, ScreenshotsAreOpaqueAndTopRowFirst) {
    // A cube high up on the screen must land in the top half of the picture.
    shape(MeshKind::Box, {0, 1.5f, 5}, kRendererRed, Vec3(0.5f));
    const Image image = frame();
    // A picture read bottom row first would swap these two counts.
    int topRed = 0;
    int bottomRed = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (!reddish(image.pixel(x, y))) continue;
            (y < image.height / 2 ? topRed : bottomRed)++;
        }
    EXPECT_GT(topRed, 0);
    EXPECT_EQ(bottomRed, 0);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) ASSERT_EQ(image.rgba[i], 255);
}

TEST_F(RendererGL, ShapesCastShadowsOnWhatIsBelowThem) {
    auto& sun = world.createObject("Sun").addComponent<Light>();
    // Turned to shine straight down, so the cube's shadow, half a unit to either side, falls on
    // the floor point right below it and misses the one 1.5 to the side.
    sun.object().transform().setEulerAngles({90, 0, 0});
    auto& floor = shape(MeshKind::Plane, {0, -1, 6}, Color(1.0f), {20, 0, 20});
    floor.material().lit = true;
    shape(MeshKind::Box, {0, 0, 6}, kRendererRed);
    const Vec3 below = camera->worldToScreen({0, -1, 6});
    const Vec3 aside = camera->worldToScreen({1.5f, -1, 6});
    const auto brightness = [&](const Image& image, const Vec3& at) {
        return Vec3(image.pixel(static_cast<int>(at.x), static_cast<int>(at.y))).g;
    };
    const Image shadowed = frame();
    EXPECT_LT(brightness(shadowed, below), 0.85f * brightness(shadowed, aside));
    // Without shadows both points must match, which shows that the difference above came from the
    // shadow and not from uneven light.
    renderer->setShadows(false);
    const Image plain = frame();
    EXPECT_NEAR(brightness(plain, below), brightness(plain, aside), 0.02f);
}

TEST_F(RendererGL, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    // One shape is switched off by its component and the other by its object. Both stand at the
    // centre, so a single pixel covers both.
    auto& hidden = shape(MeshKind::Box, {0, 0, 4}, kRendererRed);
    hidden.setEnabled(false);
    auto& gone = shape(MeshKind::Sphere, {0, 0, 4}, kRendererRed);
    gone.object().setActive(false);
    const Image image = frame();
    EXPECT_TRUE(near(image.pixel(kWidth / 2, kHeight / 2), kClear, 1.5f / 255.0f));
    EXPECT_EQ(renderer->stats().drawCalls, 0);
}

}  // namespace
}  // namespace ys
