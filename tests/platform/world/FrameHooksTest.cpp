// Who the frame's hooks reach as components are stopped, resumed, moved, created and destroyed,
// including in the middle of a frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/TestComponents.h"
#include "platform/world/World.h"

namespace ys {
namespace {

using test::Recorder;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Journal = std::vector<std::string>;

/// The every-frame, then the after-frame hooks of one frame for `names`, in that order.
Journal frameOf(const std::vector<std::string>& names) {
    // For a and c this gives a:everyFrame, c:everyFrame, a:afterFrame, c:afterFrame: the first
    // hook reaches everyone before the second reaches anyone.
    Journal hooks;
    for (const auto& n : names) hooks.push_back(n + ":everyFrame");
    for (const auto& n : names) hooks.push_back(n + ":afterFrame");
    return hooks;
}

// ---- Stopping and resuming -------------------------------------------------------------------

struct StopCase {
    const char* name;
    std::function<void(World&, SceneObject& b)> stop;
    std::function<void(World&, SceneObject& b)> resume;
    // Names in hook order once b is back. It differs from a, b, c only where the case moves b in
    // the hierarchy.
    std::vector<std::string> orderAfter;
};

class StopAndResume : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopAndResume, NoHooksWhileStoppedThenBackInItsPlace) {
    Journal journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    world.createObject("a").addComponent<Recorder>(journal, "a");
    SceneObject& holder = world.createObject("holder");
    SceneObject& b = world.createObject("b", &holder);
    b.addComponent<Recorder>(journal, "b");
    world.createObject("c").addComponent<Recorder>(journal, "c");
    // Must stay the last root, because the case that moves b finds its new parent with
    // roots().back().
    world.createObject("off").setActive(false);
    // Gets the start-up hooks out of the way. The clears below drop them, together with anything
    // that stopping or resuming writes, so only frame hooks are compared.
    world.runFrame();

    GetParam().stop(world, b);
    // Two frames, so that a component which drops out for one frame and then slips back in is
    // noticed.
    for (int frame = 0; frame < 2; ++frame) {
        journal.clear();
        world.runFrame();
        EXPECT_THAT(journal, ElementsAreArray(frameOf({"a", "c"}))) << "stopped frame " << frame;
    }

    GetParam().resume(world, b);
    journal.clear();
    world.runFrame();
    EXPECT_THAT(journal, ElementsAreArray(frameOf(GetParam().orderAfter)));
}

// In the first three cases b stays below holder and returns between a and c. The last case moves
// it under the inactive last root, so its resume step activates that new parent, and b then comes
// after c.
INSTANTIATE_TEST_SUITE_P(
    FrameHooks, StopAndResume,
    ::testing::Values(StopCase{"Disabled",
                               [](World&, SceneObject& b) { b.getComponent<Recorder>()->setEnabled(false); },
                               [](World&, SceneObject& b) { b.getComponent<Recorder>()->setEnabled(true); },
                               {"a", "b", "c"}},
                      StopCase{"Deactivated",
                               [](World&, SceneObject& b) { b.setActive(false); },
                               [](World&, SceneObject& b) { b.setActive(true); },
                               {"a", "b", "c"}},
                      StopCase{"ParentDeactivated",
                               [](World&, SceneObject& b) { b.parent()->setActive(false); },
                               [](World&, SceneObject& b) { b.parent()->setActive(true); },
                               {"a", "b", "c"}},
                      StopCase{"MovedUnderAnInactiveObject",
                               [](World& w, SceneObject& b) { b.setParent(w.roots().back().get()); },
                               [](World&, SceneObject& b) { b.parent()->setActive(true); },
                               {"a", "c", "b"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- Changes made by a hook of the frame -------------------------------------------------------

/// Runs `act` once, from its every-frame hook; it comes first in hierarchy order.
struct Actor : Component {
    std::function<void()> act;
    void everyFrame() override {
        if (!act) return;
        // Taken out before the call, so act is already empty while it runs and later frames do
        // nothing. The explicit null is needed because a moved-from std::function has an
        // unspecified value.
        auto once = std::move(act);
        act = nullptr;
        once();
    }
};

struct Objects {
    World& world;
    SceneObject& target;  // started, active, after the actor
    SceneObject& fresh;   // never active, so never started
    SceneObject& off;     // an inactive root
    Journal& journal;
};

struct MidFrameCase {
    const char* name;
    /// Between frames, before the one the actor acts in.
    std::function<void(Objects&)> setup;
    std::function<void(Objects&)> act;
    // The complete journal of the frame in which act runs, including hooks that act itself sets
    // off.
    Journal thisFrame;
    Journal nextFrame;
};

class MidFrame : public ::testing::TestWithParam<MidFrameCase> {};

TEST_P(MidFrame, TheFrameCallsWhomItFoundAtItsStartIfStillOn) {
    Journal journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    // Created first, so that its everyFrame, and with it the change under test, comes before the
    // target's turn.
    auto& actor = world.createObject("actor").addComponent<Actor>();
    SceneObject& target = world.createObject("target");
    target.addComponent<Recorder>(journal, "t");
    SceneObject& fresh = world.createObject("fresh");
    // Switched off before the recorder is added, so that the created hook waits for the first
    // activation; that case expects f:created in the acting frame.
    fresh.setActive(false);
    fresh.addComponent<Recorder>(journal, "f");
    SceneObject& off = world.createObject("off");
    off.setActive(false);
    Objects objects{world, target, fresh, off, journal};
    world.runFrame();
    if (GetParam().setup) GetParam().setup(objects);
    // Lets the world run a whole frame with the setup in force, so the acting frame starts from a
    // settled state. A target switched off in setup is thus already off when that frame begins.
    world.runFrame();

    actor.act = [&] { GetParam().act(objects); };
    journal.clear();
    world.runFrame();
    EXPECT_THAT(journal, ElementsAreArray(GetParam().thisFrame));
    journal.clear();
    world.runFrame();
    EXPECT_THAT(journal, ElementsAreArray(GetParam().nextFrame));
}

// The cases show who still gets the hooks of a running frame. Whatever is destroyed, disabled,
// deactivated or moved under an inactive object before its turn gets none. A component that was
// merely disabled and is enabled again is called in the same frame, but one whose object was
// inactive at the start waits for the next. For new or first activated objects, created comes at
// once, while beforeFirstFrame waits for the next frame and precedes that frame's everyFrame
// hooks.
INSTANTIATE_TEST_SUITE_P(
    FrameHooks, MidFrame,
    ::testing::Values(
        MidFrameCase{
            "Destroyed", nullptr, [](Objects& o) { o.world.destroy(o.target); }, {"t:destroyed"}, {}},
        MidFrameCase{"Disabled",
                     nullptr,
                     [](Objects& o) { o.target.getComponent<Recorder>()->setEnabled(false); },
                     {},
                     {}},
        MidFrameCase{"Deactivated", nullptr, [](Objects& o) { o.target.setActive(false); }, {}, {}},
        MidFrameCase{
            "MovedUnderAnInactiveObject", nullptr, [](Objects& o) { o.target.setParent(&o.off); }, {}, {}},
        MidFrameCase{"DeactivatedAndActivatedAgain", nullptr,
                     [](Objects& o) {
                         // The target was on when the frame began and is on again by its turn, so
                         // going off in between costs it no hook.
                         o.target.setActive(false);
                         o.target.setActive(true);
                     },
                     frameOf({"t"}), frameOf({"t"})},
        MidFrameCase{"EnabledAgain", [](Objects& o) { o.target.getComponent<Recorder>()->setEnabled(false); },
                     [](Objects& o) { o.target.getComponent<Recorder>()->setEnabled(true); }, frameOf({"t"}),
                     frameOf({"t"})},
        MidFrameCase{"ActivatedAgain",
                     [](Objects& o) { o.target.setActive(false); },
                     [](Objects& o) { o.target.setActive(true); },
                     {},
                     frameOf({"t"})},
        MidFrameCase{"ActivatedForTheFirstTime",
                     nullptr,
                     [](Objects& o) { o.fresh.setActive(true); },
                     {"f:created", "t:everyFrame", "t:afterFrame"},
                     {"f:beforeFirstFrame", "t:everyFrame", "f:everyFrame", "t:afterFrame", "f:afterFrame"}},
        MidFrameCase{
            "Created",
            nullptr,
            [](Objects& o) { o.world.createObject("late").addComponent<Recorder>(o.journal, "late"); },
            {"late:created", "t:everyFrame", "t:afterFrame"},
            {"late:beforeFirstFrame", "t:everyFrame", "late:everyFrame", "t:afterFrame", "late:afterFrame"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- The hooks a class has ---------------------------------------------------------------------

struct EveryFrameOnly : Component {
    int calls = 0;
    void everyFrame() override { ++calls; }
};
struct AfterFrameOnly : Component {
    int calls = 0;
    void afterFrame() override { ++calls; }
};

// Both counters reach 3, and the inactive frame adds nothing. While only the first component is
// disabled, the second reaches 4. Two more frames with both on end at 5 and 6, so each is stopped
// and resumed on its own.
TEST(FrameHooks, AClassGetsTheHooksItHasEveryFrameAndAfterBeingStopped) {
    World world;
    SceneObject& o = world.createObject("o");
    auto& every = o.addComponent<EveryFrameOnly>();
    auto& after = o.addComponent<AfterFrameOnly>();
    world.runFrames(3);
    EXPECT_EQ(every.calls, 3);
    EXPECT_EQ(after.calls, 3);

    o.setActive(false);
    world.runFrame();
    o.setActive(true);
    every.setEnabled(false);
    world.runFrame();
    every.setEnabled(true);
    world.runFrames(2);
    EXPECT_EQ(every.calls, 5);
    EXPECT_EQ(after.calls, 6);
}

// ---- Order ----------------------------------------------------------------------------------------

class ActivatingASubtree : public ::testing::TestWithParam<int> {};

// A few components are put in place one by one, many by gathering the lists again: both keep
// the hierarchy's order.
TEST_P(ActivatingASubtree, PutsItsComponentsInHierarchyOrder) {
    Journal journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    world.createObject("a").addComponent<Recorder>(journal, "a");
    // Created before c although its children come later: the expected order follows the hierarchy,
    // not creation. Two children give a, h0, h1, c.
    SceneObject& holder = world.createObject("holder");
    world.createObject("c").addComponent<Recorder>(journal, "c");
    std::vector<std::string> expected{"a"};
    for (int i = 0; i < GetParam(); ++i) {
        const std::string name = "h" + std::to_string(i);
        world.createObject(name, &holder).addComponent<Recorder>(journal, name);
        expected.push_back(name);
    }
    expected.push_back("c");
    world.runFrame();

    holder.setActive(false);
    journal.clear();
    world.runFrame();
    EXPECT_THAT(journal, ElementsAreArray(frameOf({"a", "c"})));

    holder.setActive(true);
    journal.clear();
    world.runFrame();
    EXPECT_THAT(journal, ElementsAreArray(frameOf(expected)));
}

// 2 stands for the few and 40 for the many described above.
INSTANTIATE_TEST_SUITE_P(FrameHooks, ActivatingASubtree, ::testing::Values(2, 40));

TEST(FrameHooks, FollowTheHierarchyWhenItIsReordered) {
    Journal journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    SceneObject& a = world.createObject("a");
    a.addComponent<Recorder>(journal, "a");
    SceneObject& b = world.createObject("b");
    b.addComponent<Recorder>(journal, "b");
    SceneObject& c = world.createObject("c");
    c.addComponent<Recorder>(journal, "c");
    world.runFrame();

    b.setSiblingIndex(0);
    journal.clear();
    world.runFrame();
    // Index 0 among the roots puts b ahead of a.
    EXPECT_THAT(journal, ElementsAreArray(frameOf({"b", "a", "c"})));

    a.setParent(&c);
    journal.clear();
    world.runFrame();
    // As a child of c, a now comes right after its parent, though it was created first.
    EXPECT_THAT(journal, ElementsAreArray(frameOf({"b", "c", "a"})));

    // Deactivating and activating after the reorder keeps the new order.
    c.setActive(false);
    // No frame runs between the two calls, and a goes off and on with its parent c. Both must
    // return to the places they had after the moves, not to their order of creation.
    c.setActive(true);
    journal.clear();
    world.runFrame();
    EXPECT_THAT(journal, ElementsAreArray(frameOf({"b", "c", "a"})));
}

}  // namespace
}  // namespace ys
