/*
 * Checks that a camera maps points between screen, viewport and world consistently, and that the
 * main-camera look-up notices changes to the scene. The fixture holds one tilted camera on a 540
 * by 960 screen, whose mappings are run there and back or compared with values worked out
 * separately. Tests outside it build their own world, for a camera in its default pose or for
 * several cameras. Where a change is tested, the mapping or look-up runs once beforehand, so that
 * a result wrongly kept from then would show up afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/render/Camera.h"
#include "platform/services/Device.h"
#include "platform/world/World.h"

namespace ys {
namespace {

class CameraTest : public ::testing::Test {
  protected:
    // The camera stands off the origin and is turned about two axes, so position and rotation both
    // matter to the mappings. The pixel size fixes the screen centre at {270, 480}, which the
    // tests below count on.
    void SetUp() override {
        SceneObject& o = world.createObject("Camera");
        o.transform().setPosition({1, 4, -6});
        o.transform().setEulerAngles({20, 10, 0});
        camera = &o.addComponent<Camera>();
        camera->setPixelSize(540, 960);
    }
    World world;
    // Owned by the world through its object, so it is valid only while both exist. Null until
    // SetUp has run.
    Camera* camera = nullptr;
};

// Compares axis by axis with an absolute tolerance, so a failure names the axis that strayed.
// Pixels and depth share the one tolerance when screen points are compared.
void expectNear(const Vec3& a, const Vec3& b, float tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "axis " << i;
}

TEST_F(CameraTest, ScreenWorldAndViewportRoundTrip) {
    const Vec3 screenPoints[] = {{270, 480, 10}, {0, 0, 1}, {540, 960, 50}, {100, 800, 3.5f}, {520, 30, 200}};
    for (const Vec3& s : screenPoints) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y << "," << s.z);
        // The tolerance grows with depth because float error does too: 0.002 at depth 1, but 0.4
        // at depth 200. Below depth 1 it would stop shrinking.
        expectNear(camera->worldToScreen(camera->screenToWorld(s)), s, 2e-3f * std::max(1.0f, s.z));
        expectNear(camera->viewportToScreen(camera->screenToViewport(s)), s, 1e-3f);
        expectNear(camera->worldToViewport(camera->viewportToWorld(camera->screenToViewport(s))),
                   camera->screenToViewport(s), 1e-4f * std::max(1.0f, s.z));
    }
}

TEST_F(CameraTest, ViewportRunsFromBottomLeftScreenFromTopLeft) {
    // The y axis flips between the two spaces: the top of the screen, y 0, is viewport y 1. Depth
    // passes through unchanged, as the 7 in the next check shows.
    expectNear(camera->screenToViewport({0, 0, 0}), {0, 1, 0}, 1e-6f);
    expectNear(camera->screenToViewport({540, 960, 7}), {1, 0, 7}, 1e-6f);
    // 135 / 540 is 0.25 across, and 480 / 960 is halfway up from either end.
    expectNear(camera->screenToViewport({135, 480, 0}), {0.25f, 0.5f, 0}, 1e-6f);
}

TEST_F(CameraTest, DepthIsDistanceAlongTheCameraForward) {
    const Transform& t = camera->object().transform();
    // At depth 0 all view rays meet in the camera itself, so the pixel chosen makes no difference
    // to the result.
    expectNear(camera->screenToWorld({123, 456, 0}), t.position(), 1e-5f);
    // A point straight along the forward axis lands on the middle of the screen, with its distance
    // as the z value.
    const Vec3 ahead = t.position() + t.forward() * 12.0f;
    expectNear(camera->worldToScreen(ahead), {270, 480, 12}, 1e-2f);
}

TEST_F(CameraTest, ScreenPointsFollowEveryChangeToTheCamera) {
    // Points are mapped many at a time through a camera that keeps still; any change to what
    // the mapping is made from shows in the next point.
    const Vec3 point(2, 3, 8);
    // The rows build on one another: each change is applied to the same camera as the last one
    // left it, so their order matters and each must differ from the state before it.
    const struct {
        const char* what;
        std::function<void(Camera&)> change;
    } changes[] = {
        {"moved",
         [](Camera& c) {
             c.object().transform().setPosition({0, 4, -6});
         }},
        {"turned",
         [](Camera& c) {
             c.object().transform().setEulerAngles({20, 0, 0});
         }},
        {"its parent moved",
         [](Camera& c) {
             // Only the rig is moved after the camera is hung under it. The camera's own position
             // is not set, so the mapping has to notice a change made higher up in the hierarchy.
             SceneObject& rig = c.world().createObject("Rig");
             c.object().setParent(&rig, false);
             rig.transform().setPosition({0, 0, 1});
         }},
        {"narrower", [](Camera& c) { c.fieldOfView = 40.0f; }},
        {"screen resized", [](Camera& c) { c.setPixelSize(1080, 1920); }},
    };
    for (const auto& change : changes) {
        // This call leaves the mapping made ready for the old state. Without it, a stale product
        // could not be told from a fresh one.
        const Vec3 before = camera->worldToScreen(point);
        change.change(*camera);
        const Vec3 after = camera->worldToScreen(point);
        EXPECT_NE(after, before) << change.what;
        // What the uncached products give.
        const Vec4 clip = camera->projectionMatrix() * camera->viewMatrix() * Vec4(point, 1.0f);
        const Transform& t = camera->object().transform();
        // Dividing by w gives -1 to 1, which is moved to 0 to 1 and scaled to pixels, with y
        // turned over: a clip ratio of 1 in y gives pixel row 0. The z value is the distance along
        // forward, not the clip depth.
        const Vec3 expected(
            (clip.x / clip.w + 1.0f) * 0.5f * static_cast<float>(camera->pixelWidth()),
            (1.0f - (clip.y / clip.w + 1.0f) * 0.5f) * static_cast<float>(camera->pixelHeight()),
            glm::dot(point - t.position(), t.forward()));
        expectNear(after, expected, 1e-3f);
    }
}

// An unturned camera looks along positive z, so both points, at z 5, are in front of it. Screen y
// grows downwards, hence the point above the axis has the smaller y.
TEST(CameraOrientation, WorldRightIsScreenRightAndWorldUpIsScreenUp) {
    World world;
    auto& camera = world.createObject("Camera").addComponent<Camera>();
    const Vec2 centre(static_cast<float>(camera.pixelWidth()) / 2,
                      static_cast<float>(camera.pixelHeight()) / 2);
    const Vec3 right = camera.worldToScreen({1, 0, 5});
    const Vec3 up = camera.worldToScreen({0, 1, 5});
    EXPECT_GT(right.x, centre.x);
    EXPECT_NEAR(right.y, centre.y, 1e-3f);
    EXPECT_LT(up.y, centre.y);
}

// The size is shared in both directions: setting it on the device changes the camera's mapping,
// and setting it on the camera changes the device. After the second step 270 is the middle of 540.
TEST(CameraScreen, IsTheDevicesScreenSoPointerPositionsAndViewportsAgree) {
    World world;
    auto& camera = world.createObject("Camera").addComponent<Camera>();
    Device::of(world).setScreenSize(1080, 1920);
    EXPECT_NEAR(camera.screenToViewport({1080, 0, 0}).x, 1.0f, 1e-6f);
    camera.setPixelSize(540, 960);
    EXPECT_EQ(Device::of(world).screenWidth(), 540);
    EXPECT_NEAR(camera.screenToViewport({270, 0, 0}).x, 0.5f, 1e-6f);
}

// An empty world gives null. An inactive object and a disabled component are each passed over, and
// a later camera that would also qualify does not displace the first.
TEST(CameraMain, IsTheFirstEnabledCameraOnAnActiveObject) {
    World world;
    EXPECT_EQ(Camera::main(world), nullptr);
    auto& off = world.createObject("Off").addComponent<Camera>();
    off.object().setActive(false);
    auto& disabled = world.createObject("Disabled").addComponent<Camera>();
    disabled.setEnabled(false);
    auto& main = world.createObject("Main").addComponent<Camera>();
    world.createObject("Later").addComponent<Camera>();
    EXPECT_EQ(Camera::main(world), &main);
}

// The main camera is remembered between look-ups; each change that can make another camera the
// first enabled one on an active object must show in the next look-up.
struct MainCameraCase {
    const char* name;
    // Gets both cameras besides the world, so a row can change either one, or reach other root
    // objects by name.
    std::function<void(World&, Camera& first, Camera& second)> change;
    const char* expected;  // the main camera's object, or "" for none
};

class MainCamera : public ::testing::TestWithParam<MainCameraCase> {};

TEST_P(MainCamera, FollowsTheChange) {
    World world;
    // The roots stand in the order Ground, First, Second, Off. Ground gives a row a place ahead of
    // First to add a camera, and Off gives one an inactive parent.
    world.createObject("Ground");
    auto& first = world.createObject("First").addComponent<Camera>();
    auto& second = world.createObject("Second").addComponent<Camera>();
    world.createObject("Off").setActive(false);
    // More than a check of the starting state: this look-up makes First the remembered camera,
    // which the change then has to displace.
    ASSERT_EQ(Camera::main(world), &first);
    GetParam().change(world, first, second);
    const Camera* main = Camera::main(world);
    EXPECT_EQ(main != nullptr ? main->object().name() : "", GetParam().expected);
}

// Searches the top level only, in order, and returns the first match. A misspelt name throws, so
// the row fails with that name instead of going on with a null object.
SceneObject& root(World& world, std::string_view name) {
    for (const auto& r : world.roots())
        if (r->name() == name) return *r;
    throw std::logic_error("no root " + std::string(name));
}

INSTANTIATE_TEST_SUITE_P(
    CameraMain, MainCamera,
    ::testing::Values(
        MainCameraCase{"Unchanged", [](World&, Camera&, Camera&) {}, "First"},
        MainCameraCase{"FirstDisabled", [](World&, Camera& first, Camera&) { first.setEnabled(false); },
                       "Second"},
        MainCameraCase{"FirstEnabledAgain",
                       [](World& w, Camera& first, Camera&) {
                           // The look-up between the two steps makes Second the remembered camera.
                           // Without it, disabling and enabling again could cancel out unnoticed.
                           first.setEnabled(false);
                           (void)Camera::main(w);
                           first.setEnabled(true);
                       },
                       "First"},
        MainCameraCase{"FirstDeactivated",
                       [](World&, Camera& first, Camera&) { first.object().setActive(false); }, "Second"},
        MainCameraCase{"FirstActivatedAgain",
                       [](World& w, Camera& first, Camera&) {
                           // As above, Second is looked up while First is inactive, so that
                           // activating First has something to displace.
                           first.object().setActive(false);
                           (void)Camera::main(w);
                           first.object().setActive(true);
                       },
                       "First"},
        MainCameraCase{"FirstMovedUnderAnInactiveObject",
                       [](World& w, Camera& first, Camera&) { first.object().setParent(&root(w, "Off")); },
                       "Second"},
        MainCameraCase{"SecondMovedToTheFront",
                       [](World&, Camera&, Camera& second) { second.object().setSiblingIndex(0); }, "Second"},
        MainCameraCase{"CameraAddedBeforeThem",
                       [](World& w, Camera&, Camera&) { root(w, "Ground").addComponent<Camera>(); },
                       "Ground"},
        MainCameraCase{"FirstDestroyedAtTheEndOfTheFrame",
                       [](World& w, Camera& first, Camera&) {
                           // The frame is run before the next look-up so that the destruction has
                           // taken effect. The reference to the first camera must not be used
                           // after that.
                           w.destroy(first.object());
                           w.runFrame();
                       },
                       "Second"},
        MainCameraCase{"BothDisabled",
                       [](World&, Camera& first, Camera& second) {
                           // With no candidate left the look-up returns null, which the test body
                           // turns into an empty name for the comparison.
                           first.setEnabled(false);
                           second.setEnabled(false);
                       },
                       ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace ys
