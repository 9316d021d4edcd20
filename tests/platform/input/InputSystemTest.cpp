/*
 * Checks how pointer, touch and key events become per-frame state: went down, held, went up and
 * position. The first tests attach a ScriptedInput source to a world's input system, schedule
 * steps and let runFrame() sample them. The touch and mouse tests skip the world and hand events
 * straight to InputSystem::apply, where one call stands for one frame. In both, the edge flags
 * last for a single sample, so they are read after each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/world/World.h"

namespace ys {
namespace {

/// What the game would read from the input system in one frame.
struct Seen {
    // The world's frame count after the step. In a fresh world the first entry is frame 1, so
    // `seen[i]` holds frame i + 1.
    std::int64_t frame;
    bool down;
    bool held;
    bool up;
    Vec2 position;
};

// State is read after each runFrame(), because the next one replaces the edge flags. Steps must be
// scheduled before the call.
std::vector<Seen> run(World& world, int frames) {
    std::vector<Seen> seen;
    const InputSystem& input = InputSystem::of(world);
    for (int i = 0; i < frames; ++i) {
        world.runFrame();
        seen.push_back({world.frameCount(), input.pointerWentDown(), input.pointerHeld(),
                        input.pointerWentUp(), input.pointerPosition()});
    }
    return seen;
}

TEST(Input, PressDragAndReleaseArriveInTheirFramesWithTheirPositions) {
    World world;
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    // At 60 frames a second: 0.1 s is frame 6, 0.2 s frame 12, 0.3 s frame 18.
    script.press(When::seconds(0.1), Vec2(540, 1200));
    script.move(When::seconds(0.2), Vec2(800, 1200));
    script.release(When::seconds(0.3), Vec2(800, 1210));
    const auto seen = run(world, 24);
    for (const Seen& s : seen) {
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        EXPECT_EQ(s.down, s.frame == 6);
        // The release frame already counts as not held, so the held range is half open: frames 6
        // to 17.
        EXPECT_EQ(s.held, s.frame >= 6 && s.frame < 18);
        EXPECT_EQ(s.up, s.frame == 18);
        if (s.frame >= 6 && s.frame < 12) {
            EXPECT_EQ(s.position, Vec2(540, 1200));
        }
        if (s.frame >= 12 && s.frame < 18) {
            EXPECT_EQ(s.position, Vec2(800, 1200));
        }
        if (s.frame >= 18) {
            EXPECT_EQ(s.position, Vec2(800, 1210));
        }
    }
}

TEST(Input, ADragMovesAlongItsLineEveryFrameAndReleasesAtItsEnd) {
    World world;
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    // Pressed in frame 3 and released in frame 9, which are `seen[2]` and `seen[8]`.
    script.drag(When::frame(3), Vec2(100, 500), Vec2(400, 500), 0.1);  // 6 frames long
    const auto seen = run(world, 12);
    EXPECT_TRUE(seen[2].down);
    EXPECT_EQ(seen[2].position, Vec2(100, 500));
    for (std::size_t i = 3; i < 8; ++i) {
        EXPECT_TRUE(seen[i].held);
        // The 300 pixels are spread over 6 frames, 50 each: frame 4 (i = 3) is at x = 150 and
        // frame 8 (i = 7) at x = 350.
        EXPECT_NEAR(seen[i].position.x, 100.0f + 50.0f * static_cast<float>(i - 2), 1e-3f)
            << "frame " << i + 1;
    }
    EXPECT_TRUE(seen[8].up);
    EXPECT_EQ(seen[8].position, Vec2(400, 500));
    EXPECT_FALSE(seen[9].held);
}

// The release comes a frame later, so game code that polls the held state sees the tap for one
// frame.
TEST(Input, ATapPressesInOneFrameAndReleasesInTheNext) {
    World world;
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    script.tap(When::frame(4), Vec2(10, 20));
    const auto seen = run(world, 6);
    EXPECT_TRUE(seen[3].down && seen[3].held && !seen[3].up);
    EXPECT_TRUE(!seen[4].down && !seen[4].held && seen[4].up);
    EXPECT_EQ(seen[4].position, Vec2(10, 20));
    // Steps that have fired leave the script, and the tap's release is counted among them.
    EXPECT_EQ(script.pendingCount(), 0u);
}

// Times and frame numbers share one timeline: 0.5 s is frame 30, directly before the key given for
// frame 31. K is never pressed and must stay silent.
TEST(Input, KeysAreDownOnlyInTheFrameTheyWentDown) {
    World world;
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    script.key(When::seconds(0.5), Key::L);
    script.key(When::frame(31), Key::R);
    const InputSystem& input = InputSystem::of(world);
    for (int frame = 1; frame <= 40; ++frame) {
        world.runFrame();
        EXPECT_EQ(input.keyWentDown(Key::L), frame == 30) << frame;
        EXPECT_EQ(input.keyWentDown(Key::R), frame == 31) << frame;
        EXPECT_FALSE(input.keyWentDown(Key::K));
    }
}

// The step is resolved against the current frame, not the start of the world: added after frame 5,
// it fires in frame 6.
TEST(Input, AStepForTheNextFrameFiresInTheNextSample) {
    World world;
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    world.runFrames(5);
    script.press(When::nextFrame(), Vec2(1, 2));
    world.runFrame();
    EXPECT_TRUE(InputSystem::of(world).pointerWentDown());
    EXPECT_EQ(world.frameCount(), 6);
}

// Builds one pointer event as a platform source would deliver it, for tests that call apply()
// directly.
InputEvent touch(InputEvent::Kind kind, std::int64_t finger, Vec2 at) {
    InputEvent e;
    e.kind = kind;
    e.pointer = finger;
    e.position = at;
    return e;
}

TEST(Input, WithMultiTouchOffOnlyTheFirstFingerCounts) {
    using K = InputEvent::Kind;
    InputSystem input;
    input.setMultiTouch(false);
    input.apply({touch(K::PointerDown, 0, {100, 100})});
    // The second finger's press and move are both ignored. The first finger's own press edge has
    // expired with this new sample, so no press is reported at all.
    input.apply({touch(K::PointerDown, 1, {900, 900}), touch(K::PointerMove, 1, {950, 950})});
    EXPECT_FALSE(input.pointerWentDown());
    EXPECT_EQ(input.pointerPosition(), Vec2(100, 100));
    EXPECT_EQ(input.touchCount(), 1);
    // Lifting the ignored finger must not end the first finger's hold.
    input.apply({touch(K::PointerUp, 1, {950, 950})});
    EXPECT_FALSE(input.pointerWentUp());
    EXPECT_TRUE(input.pointerHeld());
    // Events in one batch are applied in order, so the position ends at that of the release, 130,
    // not that of the move, 120.
    input.apply({touch(K::PointerMove, 0, {120, 100}), touch(K::PointerUp, 0, {130, 100})});
    EXPECT_TRUE(input.pointerWentUp());
    EXPECT_EQ(input.pointerPosition(), Vec2(130, 100));
}

// Multi-touch is on without being set. The second finger has a position of its own, but the
// pointer keeps following the first.
TEST(Input, WithMultiTouchOnEveryFingerIsTrackedButTheFirstSteers) {
    using K = InputEvent::Kind;
    InputSystem input;
    input.apply({touch(K::PointerDown, 0, {100, 100}), touch(K::PointerDown, 1, {900, 900})});
    EXPECT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touchPosition(1), Vec2(900, 900));
    input.apply({touch(K::PointerMove, 1, {950, 950})});
    EXPECT_EQ(input.pointerPosition(), Vec2(100, 100));
    // Switching it off drops the extra finger at once, without waiting for another apply().
    input.setMultiTouch(false);
    EXPECT_EQ(input.touchCount(), 1);
}

// A mouse has a position before a button is pressed, so a move alone shifts the pointer and leaves
// held false.
TEST(Input, TheMouseMovesThePointerWithoutAPressAndATapInsideOneFrameShowsBothEdges) {
    using K = InputEvent::Kind;
    InputSystem input;
    input.apply({touch(K::PointerMove, InputEvent::kMouse, {5, 6})});
    EXPECT_EQ(input.pointerPosition(), Vec2(5, 6));
    EXPECT_FALSE(input.pointerHeld());
    input.apply(
        {touch(K::PointerDown, InputEvent::kMouse, {7, 8}), touch(K::PointerUp, InputEvent::kMouse, {7, 8})});
    // Both edges are kept for a press and release in the same batch, while held shows just the
    // final state. Code that looks at held alone would miss such a tap.
    EXPECT_TRUE(input.pointerWentDown());
    EXPECT_TRUE(input.pointerWentUp());
    EXPECT_FALSE(input.pointerHeld());
}

}  // namespace
}  // namespace ys
