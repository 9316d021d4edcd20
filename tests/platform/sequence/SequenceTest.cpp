/*
 * Checks how a coroutine sequence advances under a World: its body runs up to the first wait
 * inside startSequence, then moves on only as the test steps frames. Stepper's coroutines log a
 * label and the frame number, and a test starts one on an owning component, steps the world, then
 * compares the log, the handle or the count of running sequences. Besides timing and nesting, the
 * tests pin down what ends a run early: its owner being deactivated or destroyed, a stop by
 * handle, a restart or an exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/world/Behaviour.h"
#include "platform/world/World.h"

namespace ys {
namespace {

using ::testing::ElementsAre;

/// Owns sequences written like the game's: member coroutines that note their steps.
struct Stepper : Behaviour {
    std::vector<std::string> steps;
    std::vector<std::int64_t> frames;

    // Both lists grow together, so frames[i] is the frame in which steps[i] was noted. Pushing to
    // one alone would break that pairing.
    void note(std::string step) {
        steps.push_back(std::move(step));
        frames.push_back(world().frameCount());
    }

    // The label is taken by value because it is read again after the wait. A coroutine keeps its
    // own copy of a value parameter, while a reference to the caller's temporary would dangle by
    // then.
    Sequence waitThenNote(double s, std::string label) {
        note(label + ":start");
        co_await seconds(s);
        note(label + ":end");
    }
    Sequence twoFrames() {
        note("a");
        co_await nextFrame();
        note("b");
        co_await nextFrame();
        note("c");
    }
    Sequence inner() {
        note("inner:start");
        co_await seconds(0.1);
        note("inner:end");
    }
    Sequence outer() {
        note("outer:start");
        co_await inner();
        note("outer:after-inner");
        co_await seconds(0.1);
        note("outer:end");
    }
    // Has no end of its own, so a run of it stops only from outside. The number of ticks tells how
    // many times it was resumed, plus one for the start.
    Sequence forever() {
        for (;;) {
            note("tick");
            co_await nextFrame();
        }
    }
    Sequence throws() {
        note("before");
        co_await nextFrame();
        // Thrown after a wait, so the exception arises while the world is running a frame and not
        // inside startSequence.
        throw std::runtime_error("boom");
    }
    Sequence outerOfThrowing() {
        co_await throws();
        note("must not run");
    }
    Sequence deactivatesItself() {
        co_await nextFrame();
        // Ends the owner while this very coroutine is executing. The current step still runs on to
        // the next co_await, and only there does the run stop.
        object().setActive(false);
        note("rest of step");
        co_await nextFrame();
        note("must not run");
    }
};

struct Fixture : ::testing::Test {
    World world;
    // The world has to be declared first: members are initialised in declaration order, and this
    // initialiser already creates an object in it.
    Stepper& stepper = world.createObject("stepper").addComponent<Stepper>();
};

using Sequences = Fixture;

TEST_F(Sequences, RunAtOnceToTheFirstWait) {
    stepper.startSequence(stepper.twoFrames());
    EXPECT_THAT(stepper.steps, ElementsAre("a"));
    world.runFrame();
    world.runFrame();
    // The sequence is finished after two frames; the third shows that nothing more is noted.
    world.runFrame();
    EXPECT_THAT(stepper.steps, ElementsAre("a", "b", "c"));
    EXPECT_THAT(stepper.frames, ElementsAre(0, 1, 2));
}

TEST_F(Sequences, WaitOfPointTwoSecondsAtSixtyFpsEndsInFrameTwelve) {
    // 0.2 s at 60 frames a second is 12 frames. The start falls in frame 1, so 11 more frames
    // reach frame 12 with the wait still open, and the next one reaches 13, where it ends.
    world.setTargetFrameRate(60);
    world.runFrame();  // start inside a running game, in frame 1
    const SequenceHandle h = stepper.startSequence(stepper.waitThenNote(0.2, "w"));
    world.runFrames(11);  // frame 12 after the start frame is frame 13
    EXPECT_THAT(stepper.steps, ElementsAre("w:start")) << "just before the deadline";
    EXPECT_TRUE(stepper.isRunning(h));
    world.runFrame();
    EXPECT_THAT(stepper.steps, ElementsAre("w:start", "w:end")) << "just after the deadline";
    EXPECT_THAT(stepper.frames, ElementsAre(1, 13));
    EXPECT_FALSE(stepper.isRunning(h));
}

TEST_F(Sequences, WaitOfZeroSecondsResumesNextFrame) {
    stepper.startSequence(stepper.waitThenNote(0.0, "z"));
    // Even a wait of no length gives up control: the end label is still missing when startSequence
    // returns.
    EXPECT_THAT(stepper.steps, ElementsAre("z:start"));
    world.runFrame();
    EXPECT_THAT(stepper.steps, ElementsAre("z:start", "z:end"));
}

TEST_F(Sequences, KeepRunningWhileTheOwnerIsDisabled) {
    stepper.startSequence(stepper.twoFrames());
    // Disabling the component is weaker than deactivating its object: here the run goes on, while
    // the next test shows deactivation ending it.
    stepper.setEnabled(false);
    world.runFrames(2);
    EXPECT_THAT(stepper.steps, ElementsAre("a", "b", "c"));
}

TEST_F(Sequences, EndWhenTheOwnerIsDeactivatedOrDestroyed) {
    const SequenceHandle h = stepper.startSequence(stepper.forever());
    world.runFrame();
    stepper.object().setActive(false);
    EXPECT_FALSE(stepper.isRunning(h));
    world.runFrames(3);
    stepper.object().setActive(true);
    world.runFrames(3);
    // One tick comes from the start and one from the single frame before deactivation. The six
    // later frames, three of them after reactivation, add none.
    EXPECT_THAT(stepper.steps, ElementsAre("tick", "tick")) << "reactivation does not bring a run back";

    // The object is active again here. An inactive owner would refuse the start, and the count of
    // zero below would then prove nothing about destroy.
    stepper.startSequence(stepper.forever());
    world.destroy(stepper.object());
    EXPECT_EQ(world.sequences().runningCount(), 0u)
        << "destroy ends runs at once, not at the end of the frame";
    world.runFrames(2);
}

TEST_F(Sequences, DeactivatingTheOwnerFromInsideEndsTheRunAtItsNextWait) {
    stepper.startSequence(stepper.deactivatesItself());
    // The first frame resumes the run, which deactivates its owner and finishes the step. The
    // other two would reach the last note if the run were still alive.
    world.runFrames(3);
    EXPECT_THAT(stepper.steps, ElementsAre("rest of step"));
    EXPECT_EQ(world.sequences().runningCount(), 0u);
}

TEST_F(Sequences, ADeactivatedParentEndsTheRunsBelowIt) {
    SceneObject& child = world.createObject("child", &stepper.object());
    Stepper& lower = child.addComponent<Stepper>();
    lower.startSequence(lower.forever());
    // The only run belongs to the child, so a count of zero shows that deactivation reached it
    // through its parent.
    stepper.object().setActive(false);
    EXPECT_EQ(world.sequences().runningCount(), 0u);
}

TEST_F(Sequences, RestartStopsTheEarlierRun) {
    SequenceHandle h = stepper.startSequence(stepper.waitThenNote(0.5, "first"));
    world.runFrame();
    h = stepper.restartSequence(h, stepper.waitThenNote(0.5, "second"));
    // One second is twice either wait, so the missing "first:end" means the earlier run was
    // stopped and not merely late.
    world.runFor(1.0);
    EXPECT_THAT(stepper.steps, ElementsAre("first:start", "second:start", "second:end"));
}

TEST_F(Sequences, StopByHandleLeavesOtherRunsAlone) {
    const SequenceHandle a = stepper.startSequence(stepper.waitThenNote(0.1, "a"));
    stepper.startSequence(stepper.waitThenNote(0.1, "b"));
    stepper.stopSequence(a);
    stepper.stopSequence(a);  // stopping twice is harmless
    world.runFor(0.2);
    EXPECT_THAT(stepper.steps, ElementsAre("a:start", "b:start", "b:end"));
}

TEST_F(Sequences, NestedSequenceRunsInsideItsOuterOne) {
    world.setTargetFrameRate(10);  // 0.1 s = one frame
    stepper.startSequence(stepper.outer());
    EXPECT_THAT(stepper.steps, ElementsAre("outer:start", "inner:start"));
    // One frame yields two notes: when the inner sequence ends, the outer one carries on in that
    // same frame instead of waiting for another.
    world.runFrame();
    EXPECT_THAT(stepper.steps, ElementsAre("outer:start", "inner:start", "inner:end", "outer:after-inner"));
    world.runFrame();
    EXPECT_EQ(stepper.steps.back(), "outer:end");
    EXPECT_EQ(world.sequences().runningCount(), 0u);
}

TEST_F(Sequences, StoppingAnOuterSequenceEndsItsNestedOne) {
    const SequenceHandle h = stepper.startSequence(stepper.outer());
    stepper.stopSequence(h);
    world.runFor(1.0);
    EXPECT_THAT(stepper.steps, ElementsAre("outer:start", "inner:start"));
}

TEST_F(Sequences, AnExceptionEndsTheWholeRunWithALogLine) {
    log::Capture capture;
    stepper.startSequence(stepper.outerOfThrowing());
    // The throw happens in the first of these frames. It passes through the awaiting outer
    // sequence, skipping its note, and ends up in the log rather than in the caller of runFrames.
    world.runFrames(3);
    EXPECT_THAT(stepper.steps, ElementsAre("before"));
    EXPECT_EQ(capture.countContaining("boom"), 1);
    EXPECT_EQ(world.sequences().runningCount(), 0u);
}

TEST_F(Sequences, ASequenceStartedOnAnotherComponentBelongsToThatOwner) {
    // The rig's sequence run by an enemy: it ends with the enemy, not with the rig.
    Stepper& enemy = world.createObject("enemy").addComponent<Stepper>();
    // The coroutine is a member of `stepper`, so its notes land in that object's list, but the run
    // is owned by `enemy`. Destroying the enemy leaves two ticks: the start and one frame.
    enemy.startSequence(stepper.forever());
    world.runFrame();
    world.destroy(enemy.object());
    world.runFrames(2);
    EXPECT_THAT(stepper.steps, ElementsAre("tick", "tick"));
}

TEST_F(Sequences, WaitUntilTestsItsConditionEachFrame) {
    bool open = false;
    // A local class cannot use the test's local variables directly, so the flag is reached through
    // a pointer. It must be set before the sequence starts, because the condition dereferences it.
    struct Waiter : Behaviour {
        bool* open = nullptr;
        bool passed = false;
        Sequence run() {
            co_await waitUntil([this] { return *open; });
            passed = true;
        }
    };
    Waiter& w = world.createObject("w").addComponent<Waiter>();
    w.open = &open;
    w.startSequence(w.run());
    world.runFrames(3);
    EXPECT_FALSE(w.passed);
    open = true;
    world.runFrame();
    EXPECT_TRUE(w.passed);
}

TEST_F(Sequences, AnInactiveOwnerCannotStartARun) {
    stepper.object().setActive(false);
    // Calling twoFrames() only creates the sequence; its body is entered by a successful start.
    // That is why not even "a" is noted when the start is refused and the handle tests false.
    const SequenceHandle h = stepper.startSequence(stepper.twoFrames());
    EXPECT_FALSE(h);
    EXPECT_TRUE(stepper.steps.empty());
}

}  // namespace
}  // namespace ys
