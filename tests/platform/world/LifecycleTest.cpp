/*
 * Drives a World frame by frame and checks when component hooks, object destruction, clock ticks
 * and late-added systems take effect. The hook tests hand one journal vector to Recorder
 * components, which append "name:hook" as each hook runs, and then compare the whole journal, so a
 * missing, extra or misplaced call fails. `created` arrives directly from addComponent or
 * setActive, while the start, update and after hooks wait for runFrame. Cases that act in
 * mid-frame use small local components or systems whose own hooks call back into the world.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/TestComponents.h"
#include "platform/world/World.h"

namespace ys {
namespace {

using test::Recorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Lifecycle, HooksRunInFrameOrder) {
    std::vector<std::string> journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    SceneObject& a = world.createObject("a");
    a.addComponent<Recorder>(journal, "a");
    EXPECT_THAT(journal, ElementsAre("a:created"));

    world.runFrame();
    world.runFrame();
    // Two frames give one beforeFirstFrame but two pairs of everyFrame and afterFrame: the start
    // hook belongs to the component's first frame only.
    EXPECT_THAT(journal, ElementsAre("a:created", "a:beforeFirstFrame", "a:everyFrame", "a:afterFrame",
                                     "a:everyFrame", "a:afterFrame"));
}

TEST(Lifecycle, EveryComponentStartsBeforeAnyUpdates) {
    std::vector<std::string> journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    world.createObject("a").addComponent<Recorder>(journal, "a");
    world.createObject("b").addComponent<Recorder>(journal, "b");
    // Drops the two `created` entries, so the expectation below covers the frame alone.
    journal.clear();
    world.runFrame();
    EXPECT_THAT(journal, ElementsAre("a:beforeFirstFrame", "b:beforeFirstFrame", "a:everyFrame",
                                     "b:everyFrame", "a:afterFrame", "b:afterFrame"));
}

TEST(Lifecycle, DisabledComponentIsCreatedButNotUpdated) {
    std::vector<std::string> journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    SceneObject& o = world.createObject("o");
    // The component is switched off only after addComponent has returned, so `created` is already
    // in the journal.
    o.addComponent<Recorder>(journal, "o").setEnabled(false);
    world.runFrames(2);
    EXPECT_THAT(journal, ElementsAre("o:created"));

    // Enabling does not replay the two missed frames: the start hook, held back until now, runs in
    // the next frame just ahead of the first update.
    o.getComponent<Recorder>()->setEnabled(true);
    world.runFrame();
    EXPECT_THAT(journal, ElementsAre("o:created", "o:beforeFirstFrame", "o:everyFrame", "o:afterFrame"));
}

TEST(Lifecycle, InactiveObjectIsCreatedWhenFirstActivated) {
    std::vector<std::string> journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    SceneObject& parent = world.createObject("parent");
    // The parent goes inactive before the child exists, so the child is never active in the
    // hierarchy when its component is added, and `created` has to wait.
    parent.setActive(false);
    SceneObject& child = world.createObject("child", &parent);
    child.addComponent<Recorder>(journal, "child");
    world.runFrame();
    EXPECT_THAT(journal, IsEmpty());

    parent.setActive(true);
    // No frame has run since the activation, so `created` must come from inside setActive itself.
    EXPECT_THAT(journal, ElementsAre("child:created"));
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_THAT(journal, ElementsAre("child:created")) << "created runs once per component";
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    std::vector<std::string> journal;  // outlives the world: `destroyed` hooks write to it
    World world;

    // Destroys its target from its every-frame hook: the target stays a valid object until the
    // end of the frame but gets no further hooks but `destroyed`.
    struct Killer : Component {
        SceneObject* target = nullptr;
        bool alivePointerSeen = false;
        void everyFrame() override {
            // A null target makes the hook idle, which lets the killer live through an ordinary
            // frame first and strike only once.
            if (target == nullptr) return;
            world().destroy(*target);
            alivePointerSeen = target->name() == "victim";  // still a valid object this frame
            target = nullptr;
        }
    };
    SceneObject& victim = world.createObject("victim");
    victim.addComponent<Recorder>(journal, "victim");
    world.createObject("child", &victim).addComponent<Recorder>(journal, "child");
    world.runFrame();
    journal.clear();

    // Created after the victim and its child, so its update runs after theirs; that is why both
    // still log everyFrame in the frame that destroys them.
    auto& killer = world.createObject("killer").addComponent<Killer>();
    world.runFrame();
    killer.target = &victim;
    world.runFrame();
    EXPECT_TRUE(killer.alivePointerSeen);
    // The first four entries are the frame with no target. In the second frame both objects
    // update, the killer strikes, afterFrame is skipped for both, and the parent's `destroyed`
    // comes before the child's.
    EXPECT_THAT(journal,
                ElementsAre("victim:everyFrame", "child:everyFrame", "victim:afterFrame", "child:afterFrame",
                            "victim:everyFrame", "child:everyFrame", "victim:destroyed", "child:destroyed"));
    EXPECT_EQ(world.find("victim"), nullptr);
    EXPECT_EQ(world.find("child"), nullptr);
}

TEST(Lifecycle, DestroyingParentAndChildInOneFrameFreesEachOnce) {
    std::vector<std::string> journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    SceneObject& parent = world.createObject("p");
    SceneObject& child = world.createObject("c", &parent);
    child.addComponent<Recorder>(journal, "c");
    // The child is reached twice, by its own request and through its parent, yet must log one
    // `destroyed`. Both requests precede the first frame, so no start or update hook appears
    // either.
    world.destroy(child);
    world.destroy(parent);
    world.runFrame();
    EXPECT_THAT(journal, ElementsAre("c:created", "c:destroyed"));
    EXPECT_TRUE(world.roots().empty());
}

TEST(Lifecycle, ComponentAddedDuringAFrameStartsInTheNext) {
    std::vector<std::string> journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    struct Adder : Component {
        std::vector<std::string>* journal = nullptr;
        bool done = false;
        void everyFrame() override {
            if (done) return;
            // Set before the object is created; without the flag, the second frame would add
            // another "late" and spoil the final journal.
            done = true;
            world().createObject("late").addComponent<Recorder>(*journal, "late");
        }
    };
    // The pointer must be filled in before the first frame, because everyFrame dereferences it
    // unchecked.
    world.createObject("adder").addComponent<Adder>().journal = &journal;
    world.runFrame();
    EXPECT_THAT(journal, ElementsAre("late:created"));
    world.runFrame();
    EXPECT_THAT(journal,
                ElementsAre("late:created", "late:beforeFirstFrame", "late:everyFrame", "late:afterFrame"));
}

TEST(Lifecycle, PauseResumeAndQuitReachActiveComponents) {
    std::vector<std::string> journal;  // outlives the world: `destroyed` hooks write to it
    World world;
    world.createObject("on").addComponent<Recorder>(journal, "on");
    SceneObject& off = world.createObject("off");
    off.addComponent<Recorder>(journal, "off");
    off.setActive(false);
    // No frame runs in this test, so the pause, resume and quit hooks are shown to reach a
    // component that has not yet had beforeFirstFrame.
    journal.clear();
    world.appPaused(true);
    world.appPaused(false);
    world.appQuit();
    EXPECT_THAT(journal, ElementsAre("on:paused", "on:resumed", "on:quit"));
}

TEST(FrameClock, CountsFramesAndTicksExactly) {
    World world;
    world.setTargetFrameRate(60);
    world.runFrames(60);
    EXPECT_EQ(world.frameCount(), 60);
    // Sixty frames at 60 per second must add up to exactly one second of ticks, hence the exact
    // comparison where deltaTime gets a float one.
    EXPECT_EQ(world.now(), kTicksPerSecond);
    EXPECT_FLOAT_EQ(world.deltaTime(), 1.0f / 60.0f);
    world.setTargetFrameRate(30);
    world.runFrame();
    // The new rate applies from the next frame and leaves elapsed time alone: one second plus a
    // thirtieth.
    EXPECT_EQ(world.now(), kTicksPerSecond + kTicksPerSecond / 30);
}

}  // namespace
}  // namespace ys

namespace ys {
namespace {

// A subsystem that appears on first use, from inside another system's stage, must not upset
// the frame: it joins in from the next stage.
TEST(Systems, ASystemAddedDuringAStageJoinsLater) {
    struct Late : System {
        int steps = 0;
        void step(World&, Ticks) override { ++steps; }
    };
    struct Early : System {
        Late* added = nullptr;
        void sampleInput(World& world) override {
            // The null check keeps this to one Late, whose address must stay valid while the list
            // grows by eight systems in each frame.
            if (added == nullptr) added = &world.addSystem<Late>();
            for (int i = 0; i < 8; ++i) world.addSystem<System>();  // force the list to regrow
        }
    };
    World world;
    Early& early = world.addSystem<Early>();
    world.runFrame();
    ASSERT_NE(early.added, nullptr);
    EXPECT_EQ(early.added->steps, 1) << "added in the input stage, it steps in the same frame";
    world.runFrame();
    EXPECT_EQ(early.added->steps, 2);
}

TEST(SceneGraph, ClearingTheSceneFromAHookWaitsForTheEndOfTheFrame) {
    std::vector<std::string> journal;
    World world;
    struct Clearer : Component {
        void everyFrame() override { world().destroySceneObjects(); }
    };
    world.createObject("clearer").addComponent<Clearer>();
    world.createObject("later").addComponent<test::Recorder>(journal, "later");
    journal.clear();
    world.runFrame();
    // All start hooks run before any update, so "later" gets beforeFirstFrame; the clearer,
    // created first, then clears the scene before the update of "later" is due, leaving only
    // `destroyed`.
    EXPECT_THAT(journal, ::testing::ElementsAre("later:beforeFirstFrame", "later:destroyed"))
        << "no hook runs on a freed component, and the scene is gone by the frame's end";
    EXPECT_TRUE(world.roots().empty());
}

}  // namespace
}  // namespace ys
