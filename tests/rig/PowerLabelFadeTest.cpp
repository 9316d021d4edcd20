/*
 * Checks that the power label on the canvas fades out before a gate's label is drawn over it and
 * comes back afterwards. Scene loads a small level at a given screen size, place moves the gate or
 * the banner, and a world frame then lets PowerLabelFade react. Results are read from the canvas
 * group's alpha, from yielding and from labelBox, the rectangle a label covers on the screen. The
 * touching method works out the overlap separately from the fade's own decision, so one can be
 * held against the other.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/services/Device.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiSystem.h"
#include "rig/PowerLabelFade.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

/// Level1's camera over a gate whose label stands at Level1's height, and a power label at the
/// bottom of the screen; the banner beside the gate is the same label on an untagged object.
struct Scene {
    GameWorld g;
    // These pointers refer to objects inside g and hold only as long as this Scene lives.
    PowerLabelFade* fade = nullptr;
    CanvasGroup* group = nullptr;
    SceneObject* gate = nullptr;
    SceneObject* banner = nullptr;
    Vec2 screen{0.0f};

    Scene(int width, int height) {
        // The size is set before the load, so the level comes up at the screen shape under test.
        Device::of(g.world).setScreenSize(width, height);
        screen = Vec2(static_cast<float>(width), static_cast<float>(height));
        g.load("PowerLabel");
        fade = g.object("Canvas/Power").getComponent<PowerLabelFade>();
        group = g.object("Canvas/Power").getComponent<CanvasGroup>();
        gate = &g.object("Gate");
        banner = &g.object("Banner");
        // One frame lets the fade run once before a test reads it.
        g.world.runFrame();
    }
    // The x is set to 0 too, so a placed banner takes the same spot as a placed gate.
    void place(SceneObject& o, float z, float y = 0.0f) { o.transform().setPosition(Vec3(0.0f, y, z)); }
    float alpha() const { return group->alpha; }
    /// The gate's label and the power label as drawn, without the fade's margin.
    bool touching() const {
        std::vector<Vec3> corners;
        UiSystem::of(g.world).drawnCorners(g.object("Canvas/Power"), screen, corners);
        // The box starts inside out, with a huge minimum and a tiny maximum, so the first corner
        // sets both.
        PowerLabelFade::Box power{Vec2(1e9f), Vec2(-1e9f)};
        for (const Vec3& c : corners) {
            power.min = glm::min(power.min, Vec2(c));
            power.max = glm::max(power.max, Vec2(c));
        }
        return fade->labelBox(g.object("Gate/Label")).overlaps(power);
    }
};

class PowerLabelFadeShapes : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PowerLabelFadeShapes, APassingGateLabelNeverShowsOverThePowerLabel) {
    Scene s(GetParam().first, GetParam().second);
    // With the banner off, the gate's label is the only one that can make the power label yield.
    s.banner->setActive(false);
    // The gate comes at the rig's speed from far ahead until it is behind the camera.
    bool touched = false;
    bool fadingOut = false;
    bool fadingIn = false;
    // A step of 8 / 60 is one frame at 8 units a second, so the pass takes about 290 frames.
    for (float z = 30.0f; z > -9.0f; z -= 8.0f / 60.0f) {
        s.place(*s.gate, z);
        s.g.world.runFrame();
        if (z > 20.0f) {
            EXPECT_EQ(s.alpha(), 1.0f) << "a gate far ahead leaves the label be, at z " << z;
        }
        // The alpha has to be 0 already in the first frame of contact, so the fade must begin
        // while the labels are still apart.
        if (s.touching()) {
            touched = true;
            EXPECT_EQ(s.alpha(), 0.0f) << "the labels meet at z " << z;
        }
        const bool between = s.alpha() > 0.0f && s.alpha() < 1.0f;
        // The touched flag stays set once raised and so splits the pass in two: a partial alpha
        // before it belongs to the fade out, one after it with yielding false to the fade in.
        fadingOut = fadingOut || (between && !touched);
        fadingIn = fadingIn || (between && touched && !s.fade->yielding());
    }
    // Without any contact the alpha check above would never have run, so such a pass fails here
    // instead of succeeding emptily.
    ASSERT_TRUE(touched) << "the gate's label never came past the power label; the case tests nothing";
    EXPECT_TRUE(fadingOut) << "the label fades out before the gate's label arrives, it does not vanish";
    EXPECT_TRUE(fadingIn) << "and fades back in once it has gone by";
    EXPECT_EQ(s.alpha(), 1.0f);
    EXPECT_FALSE(s.fade->yielding());
}

// A tall, a wide and a 3:4 screen, because the shape of the view decides where on the screen the
// two labels meet.
INSTANTIATE_TEST_SUITE_P(Screens, PowerLabelFadeShapes,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{1920, 1080},
                                           std::pair{1536, 2048}));

TEST(PowerLabelFade, ALabelsBoxFollowsTheGateAndTheCameraInTheFrameTheyMove) {
    Scene s(1080, 1920);
    s.banner->setActive(false);
    const SceneObject& label = s.g.object("Gate/Label");
    SceneObject& camera = Camera::main(s.g.world)->object();
    int probes = 0;
    // A fade made just now has seen nothing before: its box is worked out afresh.
    const auto fresh = [&] {
        // Each probe gets a new number, so no two objects share a name.
        auto& probe =
            s.g.world.createObject("Probe " + std::to_string(++probes)).addComponent<PowerLabelFade>();
        return probe.labelBox(label);
    };
    // The comparison is exact, so a remembered box has to match a newly computed one to the last
    // bit.
    const auto same = [](const PowerLabelFade::Box& a, const PowerLabelFade::Box& b) {
        return a.min == b.min && a.max == b.max;
    };
    s.place(*s.gate, 12.0f);
    s.g.world.runFrame();
    PowerLabelFade::Box before = s.fade->labelBox(label);
    ASSERT_FALSE(before.empty());
    struct Case {
        const char* what;
        std::function<void()> move;
        bool moves;
    };
    // The cases build on each other, each starting from the pose the last one left. The first
    // moves nothing and must leave the box unchanged, so a box that drifted by itself would fail
    // there.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"the gate nearer", [&] { s.place(*s.gate, 8.0f); }, true},
        {"the camera aside",
         [&] { camera.transform().setPosition(camera.transform().position() + Vec3(0.5f, 0, 0)); }, true},
        {"the camera turned",
         [&] {
             camera.transform().setRotation(camera.transform().rotation() * quatFromEuler(Vec3(0, 3, 0)));
         },
         true},
        {"the label turned",
         [&] { s.g.object("Gate/Label").transform().setLocalEulerAngles(Vec3(0, 20, 0)); }, true},
    };
    for (const Case& c : cases) {
        c.move();
        s.g.world.runFrame();
        const PowerLabelFade::Box now = s.fade->labelBox(label);
        // Two separate questions: whether the box is right for this frame, and whether it changed
        // exactly when something moved. A stale box fails the first check after a move.
        EXPECT_TRUE(same(now, fresh())) << c.what;
        EXPECT_EQ(!same(now, before), c.moves) << c.what;
        // The next case is compared with this pose and not with the one at z 12.
        before = now;
    }
}

TEST(PowerLabelFade, OnlyTheLabelsOfGatesInViewCount) {
    // Each row but the first alters one thing about the gate that does make the label yield: its
    // tag, its label's visibility or its distance. The expected alpha is exactly 0 or 1 because
    // 0.2 s is enough for the fade to finish.
    const struct {
        const char* what;
        bool gate, banner, gateLabelShown;
        float z;
        bool fades;
    } cases[] = {
        {"a gate label over the power label", true, false, true, -3.0f, true},
        {"the same label on an untagged object", false, true, true, -3.0f, false},
        {"a gate whose label is hidden", true, false, false, -3.0f, false},
        {"a gate far ahead", true, false, true, 30.0f, false},
        {"a gate behind the camera", true, false, true, -9.0f, false},
    };
    for (const auto& c : cases) {
        Scene s(1080, 1920);
        s.gate->setActive(c.gate);
        s.banner->setActive(c.banner);
        s.g.object("Gate/Label").setActive(c.gateLabelShown);
        s.place(*s.gate, c.z);
        s.place(*s.banner, c.z);
        s.g.world.runFor(0.2);
        EXPECT_EQ(s.fade->yielding(), c.fades) << c.what;
        EXPECT_EQ(s.alpha(), c.fades ? 0.0f : 1.0f) << c.what;
    }
}

TEST(PowerLabelFade, ALabelTheCameraIsPassingThroughCoversTheScreenFromItsBottomEdge) {
    // A label at the camera's height just past its position: the camera looks down, so its
    // near plane cuts the label across the middle of the view and leaves the lower part drawn.
    Scene s(1080, 1920);
    s.banner->setActive(false);
    // The camera stands at z -6.3, so the label is only 0.27 in front of it.
    s.place(*s.gate, -6.3f + 0.27f, 2.8f);
    s.g.world.runFor(0.2);
    const PowerLabelFade::Box box = s.fade->labelBox(s.g.object("Gate/Label"));
    ASSERT_FALSE(box.empty());
    // Screen y grows downwards here: a maximum of at least 1920 reaches the bottom edge, and a
    // minimum above 0 leaves the top free.
    EXPECT_GE(box.max.y, 1920.0f);
    EXPECT_GT(box.min.y, 0.0f) << "what is behind the camera is not drawn";
    // The power label's upper edge lies 555 above the bottom, at y 1365, so a smaller minimum
    // means that the two overlap in height.
    EXPECT_LT(box.min.y, 1920.0f - 555.0f) << "it reaches up over the power label";
    EXPECT_TRUE(s.fade->yielding());
}

}  // namespace
}  // namespace ys
