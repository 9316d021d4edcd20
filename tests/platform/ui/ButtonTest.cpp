/*
 * Plays scripted pointer steps into a 1080 × 1920 UI world and counts how often a button calls its
 * target, which covers the path from input to the bound method. Steps are queued on a
 * ScriptedInput under the frame they belong to, the world then runs a number of frames, and the
 * Clicker's counter is read. Frame numbers and runFrames counts therefore have to fit together:
 * the first frame run is frame 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTestWorld.h"

namespace ys {
namespace {

using test::UiWorld;

/// Counts the calls of its scene-visible method.
struct Clicker : Component {
    int clicks = 0;
    static void describe(Fields<Clicker>& f) {
        // wire() looks this method up by the string "hit", so the two names have to stay equal.
        f.method("hit", [](Clicker& c) { ++c.clicks; });
    }
};

/// A 200 × 200 button at the centre of a 1080 × 1920 screen (540 ± 100, 960 ± 100).
struct ButtonScene {
    UiWorld ui{1080, 1920};
    SceneObject& canvas = ui.canvas();
    SceneObject& object =
        ui.rect(canvas, "Play", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {0, 0}});
    Clicker& clicker = ui.world.createObject("Target").addComponent<Clicker>();
    // Initialised from object and clicker, so it has to stay declared after both, and they after
    // ui, whose world they are created in.
    Button& button = wire(object, clicker);
    ScriptedInput& script = InputSystem::of(ui.world).addSource<ScriptedInput>();

    // Static, so that a test can bind a second button to a target of its own.
    static Button& wire(SceneObject& o, Clicker& target) {
        auto& b = o.addComponent<Button>();
        b.onClick = MethodRef(&target, FieldTable::of<Clicker>().findMethod("hit"));
        return b;
    }
};

struct Step {
    enum Kind { Press, Move, Release } kind;
    Vec2 at;
};

struct TapCase {
    const char* name;
    std::vector<Step> steps;
    int clicks;
};
// GoogleTest finds this by argument-dependent lookup, so it stays in TapCase's namespace; failures
// then print the case name instead of raw bytes.
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class ButtonTaps : public ::testing::TestWithParam<TapCase> {};

TEST_P(ButtonTaps, ClickOnlyWhenPressAndReleaseAreBothInside) {
    ButtonScene s;
    std::int64_t frame = 2;
    for (const Step& step : GetParam().steps) {
        const When when = When::frame(frame++);
        if (step.kind == Step::Press) s.script.press(when, step.at);
        if (step.kind == Step::Move) s.script.move(when, step.at);
        if (step.kind == Step::Release) s.script.release(when, step.at);
    }
    // One step is queued per frame from frame 2. A tap takes frames 2 and 3 and leaves frame at 4,
    // so 5 frames run, two more than the last step needs.
    s.ui.world.runFrames(static_cast<int>(frame) + 1);
    EXPECT_EQ(s.clicker.clicks, GetParam().clicks);
}

const Vec2 kInside{560.0f, 1000.0f};
// Misses in x alone: the button ends at 640, while y = 1000 lies within its 860 to 1060.
const Vec2 kOutside{900.0f, 1000.0f};

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonTaps,
    ::testing::Values(
        TapCase{"tap", {{Step::Press, kInside}, {Step::Release, kInside}}, 1},
        TapCase{"press_then_leave",
                {{Step::Press, kInside}, {Step::Move, kOutside}, {Step::Release, kOutside}},
                0},
        TapCase{"press_outside_release_inside", {{Step::Press, kOutside}, {Step::Release, kInside}}, 0},
        TapCase{
            "leave_and_come_back",
            {{Step::Press, kInside}, {Step::Move, kOutside}, {Step::Move, kInside}, {Step::Release, kInside}},
            1},
        TapCase{"just_inside_the_corner", {{Step::Press, {441, 861}}, {Step::Release, {639, 1059}}}, 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Button, TheClickLandsInTheFrameThePointerComesUp) {
    ButtonScene s;
    // The tap goes down in frame 5 and up in frame 6, hence no click after five frames and one
    // after the sixth.
    s.script.tap(When::frame(5), kInside);
    s.ui.world.runFrames(5);
    EXPECT_EQ(s.clicker.clicks, 0);
    s.ui.world.runFrame();
    EXPECT_EQ(s.clicker.clicks, 1);
    s.ui.world.runFrames(5);
    EXPECT_EQ(s.clicker.clicks, 1);
}

TEST(Button, OnlyTheButtonOnTopReacts) {
    ButtonScene s;
    // A full-screen "tap to start" button drawn first, under the small one.
    SceneObject& behind = s.ui.world.createObject("Start", &s.canvas);
    behind.setSiblingIndex(0);
    Clicker& startClicks = s.ui.world.createObject("StartTarget").addComponent<Clicker>();
    ButtonScene::wire(behind, startClicks);
    s.script.tap(When::frame(2), kInside);
    // This point lies beside the small button, so the tap reaches the one behind it. A count of 1
    // on both targets also shows that the first tap did not pass through.
    s.script.tap(When::frame(4), kOutside);
    s.ui.world.runFrames(6);
    EXPECT_EQ(s.clicker.clicks, 1);
    EXPECT_EQ(startClicks.clicks, 1);
}

TEST(Button, ADisabledOrHiddenButtonDoesNotClick) {
    ButtonScene s;
    s.button.interactable = false;
    s.script.tap(When::frame(2), kInside);
    s.ui.world.runFrames(4);
    EXPECT_EQ(s.clicker.clicks, 0);

    s.button.interactable = true;
    // Four frames have run. The next three are 5 to 7 and hold the press, frame 8 runs with the
    // button hidden, and 9 and 10 hold the release.
    s.script.press(When::frame(6), kInside);
    s.script.release(When::frame(9), kInside);
    s.ui.world.runFrames(3);  // pressed in frame 6
    s.object.setActive(false);
    s.ui.world.runFrame();
    s.object.setActive(true);
    s.ui.world.runFrames(2);  // released over it in frame 9, shown again
    EXPECT_EQ(s.clicker.clicks, 0) << "a press on a button that was hidden before the release";
}

TEST(Button, ATapOnAButtonIsStillAPointerPressForTheGame) {
    ButtonScene s;
    s.script.tap(When::frame(2), kInside);
    s.ui.world.runFrames(2);
    EXPECT_TRUE(InputSystem::of(s.ui.world).pointerWentDown());
}

}  // namespace
}  // namespace ys
