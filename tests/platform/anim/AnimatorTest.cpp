/*
 * Runs animators inside a real world and checks them from outside, through the barrel's position,
 * the calls a listener counts and the lines that are logged. A test builds its states, puts them
 * on a gun, plays one by name and steps the world by frames; the pose and the event calls follow
 * from the state's own clock. Later tests interfere with that flow by disabling the animator,
 * renaming or destroying the driven object, or calling play from another component's hook or from
 * an event. The last one looks at the field tables and schema instead of playback.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"

namespace ys {
namespace {

using test::Gun;
using test::slide;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The slide fixture moves the barrel one unit a second, so after n default frames its z is n *
// kFrame, as long as the state has neither ended nor looped.
constexpr float kFrame = 1.0f / 60.0f;

TEST(AnimatorEvent, CallsTheMethodInTheFrameItsTimeIsReached) {
    World world;
    Gun gun(world, {slide("Strike", 0.5f, 0.2f)});
    gun.animator->play("Strike");
    // 0.2 s at 60 fps is frame 12: not a frame earlier.
    world.runFrames(11);
    EXPECT_EQ(gun.listener->calls, 0);
    world.runFrame();
    EXPECT_THAT(gun.listener->frames, ElementsAre(12));
    world.runFrames(60);
    EXPECT_EQ(gun.listener->calls, 1) << "once per pass, and the clip does not loop";
}

TEST(AnimatorEvent, FiresOncePerPassWhateverTheFrameLength) {
    struct Case {
        const char* what;
        bool loop;
        double frameSeconds;
        int frames;
        int calls;
    };
    // The event is at 0.2 in a clip of 0.5 s. Ninety frames of 1/60 s make 1.5 s, which passes it
    // at 0.2, 0.7 and 1.2; a single frame of 1.25 s passes the same three times and must not merge
    // them into one call.
    for (const Case& c : {Case{"one long frame crosses the event", false, 0.45, 1, 1},
                          Case{"one frame far past the end", false, 5.0, 3, 1},
                          Case{"looping, frame by frame, three passes", true, 1.0 / 60.0, 90, 3},
                          Case{"looping, one frame of two and a half passes", true, 1.25, 1, 3}}) {
        World world;
        Gun gun(world, {slide("Strike", 0.5f, 0.2f, c.loop)});
        gun.animator->play("Strike");
        for (int i = 0; i < c.frames; ++i) world.runFrame(ticksFromSeconds(c.frameSeconds));
        EXPECT_EQ(gun.listener->calls, c.calls) << c.what;
    }
}

TEST(AnimatorEvent, AtTimeZeroFiresOnTheFirstFrame) {
    World world;
    Gun gun(world, {slide("Strike", 0.5f, 0.0f)});
    gun.animator->play("Strike");
    // play sets the pose but calls no event, not even one at time 0; that waits for the first
    // frame, which includes its own start.
    EXPECT_EQ(gun.listener->calls, 0);
    world.runFrame();
    EXPECT_EQ(gun.listener->calls, 1);
    world.runFrames(40);
    EXPECT_EQ(gun.listener->calls, 1);
}

TEST(AnimatorEvent, NamingNoMethodLogsOnceAndPlaysOn) {
    World world;
    AnimatorState state = slide("Spin", 0.5f, 0.1f, true);
    state.events[0].method = "noSuchMethod";
    Gun gun(world, {state});
    // The capture has to exist before the state plays, or the line would be missed. The event is
    // passed three times in 1.5 s, yet one line is expected.
    log::Capture capture;
    gun.animator->play("Spin");
    world.runFrames(90);
    EXPECT_EQ(capture.countContaining("\"noSuchMethod\""), 1);
    EXPECT_NEAR(gun.barrelZ(), 0.0f, 1e-4f) << "three full passes end at the start pose";
}

TEST(Animator, PlayRestartsTheStateFromItsFirstPose) {
    World world;
    Gun gun(world, {slide("Strike", 0.5f, 0.2f)});
    gun.animator->play("Strike");
    world.runFrames(20);
    EXPECT_NEAR(gun.barrelZ(), 20 * kFrame, 1e-5f);
    EXPECT_EQ(gun.listener->calls, 1);

    gun.animator->play("Strike");
    EXPECT_EQ(gun.barrelZ(), 0.0f) << "the first pose is set at once";
    EXPECT_EQ(gun.animator->normalizedTime(), 0.0f);
    // The event is again due on the 12th frame, counted from the restart and not from the frames
    // already run.
    world.runFrames(11);
    EXPECT_EQ(gun.listener->calls, 1);
    world.runFrame();
    EXPECT_EQ(gun.listener->calls, 2) << "the restarted pass calls its event again";
}

TEST(Animator, PlaysTheDefaultStateWhenCreatedAndSwitchesOnPlay) {
    World world;
    test::registerAnimTestComponents(world.registry());
    SceneObject& detached = world.createObject("Gun");
    world.createObject("Barrel", &detached);
    // The object is inactive while its components are added, which holds back the animator's
    // creation step until the states and the default name are set. The Gun fixture adds its
    // animator to a live object and fills in the states afterwards, so it can't be used to test
    // the default state.
    detached.setActive(false);
    detached.addComponent<test::StrikeListener>();
    auto& animator = detached.addComponent<Animator>();
    animator.states.list = {slide("Idle", 1.0f, 0.9f, true), slide("Strike", 0.5f, 0.2f)};
    animator.defaultState = "Idle";
    detached.setActive(true);  // created runs now
    EXPECT_EQ(animator.currentState(), "Idle");
    world.runFrames(30);
    EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-5f);
    animator.play("Strike");
    EXPECT_EQ(animator.currentState(), "Strike");
    // One second is twice the length of Strike, so the clock has to stop at the end, with the
    // barrel held at the last key, z 0.5.
    world.runFrames(60);
    EXPECT_EQ(animator.normalizedTime(), 1.0f) << "a state that does not loop stops at its end";
    EXPECT_NEAR(detached.findChild("Barrel")->transform().localPosition().z, 0.5f, 1e-6f);
}

TEST(Animator, UnknownStateIsLoggedOnceAndChangesNothing) {
    World world;
    Gun gun(world, {slide("Strike", 0.5f, 0.2f)});
    gun.animator->play("Strike");
    world.runFrames(6);
    log::Capture capture;
    gun.animator->play("Shoot");
    gun.animator->play("Shoot");
    EXPECT_EQ(capture.countContaining("no state \"Shoot\""), 1);
    EXPECT_EQ(gun.animator->currentState(), "Strike");
    EXPECT_NEAR(gun.barrelZ(), 6 * kFrame, 1e-5f);
}

TEST(Animator, DisabledKeepsItsPoseAndClock) {
    World world;
    Gun gun(world, {slide("Strike", 0.5f, 0.2f)});
    gun.animator->play("Strike");
    world.runFrames(10);
    const float pose = gun.barrelZ();
    // Ten frames of the state have run, two short of the event. The 30 frames spent disabled must
    // not count, so after enabling, the first frame is the state's 11th and the second its 12th.
    gun.animator->setEnabled(false);
    world.runFrames(30);
    EXPECT_EQ(gun.barrelZ(), pose);
    EXPECT_EQ(gun.listener->calls, 0) << "the event time passed only on the world's clock";

    gun.animator->setEnabled(true);
    world.runFrame();
    EXPECT_EQ(gun.listener->calls, 0);
    world.runFrame();
    EXPECT_EQ(gun.listener->calls, 1) << "it resumes where it stopped: frame 12 of the state";
}

TEST(Animator, RotationAndScaleCurvesDriveTheirChannels) {
    World world;
    AnimatorState s;
    s.name = "Swing";
    s.length = 1.0f;
    AnimationCurve turn;
    turn.path = "Barrel";
    turn.property = AnimatedProperty::LocalRotation;
    turn.keys = {test::key(0.0f, Vec3(0, 0, 0)), test::key(1.0f, Vec3(0, 90, 0))};
    AnimationCurve grow;
    grow.path = "";  // the animator's own object
    grow.property = AnimatedProperty::LocalScale;
    grow.keys = {test::key(0.0f, Vec3(1)), test::key(1.0f, Vec3(3))};
    s.curves = {turn, grow};
    Gun gun(world, {s});
    gun.animator->play("Swing");
    // Half a second is half way through both curves: 0 to 90 degrees gives 45, and a scale from 1
    // to 3 gives 2.
    world.runFrames(30);
    EXPECT_NEAR(gun.barrel->transform().localEulerAngles().y, 45.0f, 1e-3f);
    EXPECT_NEAR(gun.object->transform().localScale().x, 2.0f, 1e-5f);
}

TEST(Animator, ACurveDrivesWhatItsPathNamesAfterRenamesMovesAndDestroys) {
    World world;
    // A length of 10 s keeps the state in its first pass throughout. Its clock runs on while there
    // is no barrel to move, which is why the later checks expect 10 and 12 frames of travel: 6 + 1
    // + 2 + 1, then one frame after the destroy and one after the rename.
    Gun gun(world, {slide("Slide", 10.0f, 9.0f, true)});
    gun.animator->play("Slide");
    log::Capture log;
    world.runFrames(6);
    SceneObject& first = *gun.barrel;
    const float firstZ = first.transform().localPosition().z;
    EXPECT_NEAR(firstZ, 6 * kFrame, 1e-4f);

    // Renamed away, with a new "Barrel" in its place: the new one moves in the very next frame.
    first.setName("Spent");
    SceneObject& second = world.createObject("Barrel", gun.object);
    world.runFrame();
    EXPECT_EQ(first.transform().localPosition().z, firstZ);
    EXPECT_NEAR(second.transform().localPosition().z, 7 * kFrame, 1e-4f);

    // Taken out from below the animator: nothing is driven, and that is said once.
    second.setParent(nullptr, false);
    world.runFrames(2);
    EXPECT_NEAR(second.transform().localPosition().z, 7 * kFrame, 1e-4f);
    EXPECT_THAT(log.lines(), ElementsAre("Animator on \"Gun\": no object \"Barrel\" to animate"));

    // Back under it, then destroyed: the freed object is let go of and the old name comes back.
    second.setParent(gun.object, false);
    world.runFrame();
    EXPECT_NEAR(second.transform().localPosition().z, 10 * kFrame, 1e-4f);
    world.destroy(second);
    world.runFrame();
    first.setName("Barrel");
    world.runFrame();
    EXPECT_NEAR(first.transform().localPosition().z, 12 * kFrame, 1e-4f);
    // The frame after the destroy had no barrel either, and still the message is not repeated.
    EXPECT_EQ(log.lines().size(), 1u);
}

/// Plays a state on an animator in its every-frame hook at one chosen frame.
struct PlayAtFrame : Component {
    Animator* animator = nullptr;
    std::int64_t frame = 0;
    // Runs inside the world's frame, so play may come before or after the animator's own step in
    // that same frame.
    void everyFrame() override {
        if (world().frameCount() == frame) animator->play("Strike");
    }
};

TEST(Animator, PlayDuringAFrameShowsTheSamePosesWhicheverComponentRunsFirst) {
    // The player object is created before or after the gun to swap which component runs first. If
    // the animator runs later in frame 5, it must not already move Strike on by a frame; if it ran
    // earlier, the Idle pose of 5 * kFrame must be replaced by the first pose of Strike. Either
    // way z is 0 now and kFrame one frame later.
    for (bool playerFirst : {true, false}) {
        World world;
        SceneObject* early = playerFirst ? &world.createObject("Player") : nullptr;
        Gun gun(world, {slide("Idle", 1.0f, 0.9f), slide("Strike", 0.5f, 0.2f)});
        SceneObject& playerObject = early != nullptr ? *early : world.createObject("Player");
        auto& player = playerObject.addComponent<PlayAtFrame>();
        player.animator = gun.animator;
        player.frame = 5;
        gun.animator->play("Idle");
        world.runFrames(5);
        EXPECT_EQ(gun.animator->currentState(), "Strike");
        EXPECT_EQ(gun.barrelZ(), 0.0f) << "player first: " << playerFirst;
        world.runFrame();
        EXPECT_NEAR(gun.barrelZ(), kFrame, 1e-6f) << "player first: " << playerFirst;
    }
}

/// Restarts the animator from its own event, as a strike that chains into another would.
struct Restarter : Component {
    Animator* animator = nullptr;
    int calls = 0;
    static void describe(Fields<Restarter>& f) { f.method("again", &Restarter::again); }
    void again() {
        ++calls;
        // This re-enters the animator while it is still going through the events of the current
        // frame.
        animator->play("Strike");
    }
};

TEST(AnimatorEvent, AnEventThatRestartsItsStateEndsTheOldPass) {
    World world;
    world.registry().add<Restarter>("Restarter");
    AnimatorState s = slide("Strike", 0.5f, 0.1f);
    s.events[0].method = "again";
    Gun gun(world, {s});
    auto& restarter = gun.object->addComponent<Restarter>();
    restarter.animator = gun.animator;
    gun.animator->play("Strike");
    // One frame of 0.35 s passes the event once; the restart begins a new pass from 0.
    world.runFrame(ticksFromSeconds(0.35));
    EXPECT_EQ(restarter.calls, 1);
    // The event is at 0.1, so 0.25 s of the frame is left when the restart happens. That remainder
    // is dropped rather than carried into the new pass, and six more frames, 0.1 s, then reach the
    // event again.
    EXPECT_EQ(gun.animator->stateTicks(), 0);
    EXPECT_EQ(gun.barrelZ(), 0.0f);
    world.runFrames(6);
    EXPECT_EQ(restarter.calls, 2);
}

TEST(AnimatorStates, ListingsAndTheSchemaSeeEachStatesFields) {
    const FieldEntry* states = FieldTable::of<Animator>().find("states");
    // Has to be an assert, since the pointer is dereferenced right after it.
    ASSERT_NE(states, nullptr);
    // The addresses are compared: the list must refer to the very table that AnimatorState has,
    // not to an equal copy.
    EXPECT_EQ(states->recordFields(), &FieldTable::of<AnimatorState>());
    // The schema knows a state's keys, so an editor flags a misspelt one as the reader does.
    const nlohmann::json schema = fieldSchema(*states);
    EXPECT_EQ(schema["items"]["additionalProperties"], false);
    EXPECT_TRUE(schema["items"]["properties"].contains("loop"));
    EXPECT_TRUE(schema["items"]["properties"]["curves"]["items"]["properties"].contains("keys"));
}

}  // namespace
}  // namespace ys
