/*
 * Runs tweens frame by frame at 60 fps and checks the value left after a given frame, whether the
 * tween is still active and which completions ran. Tests about timing, killing and the pool step a
 * bare engine through HandClock; those that need transforms, owners or component hooks run a whole
 * World. Durations are read as frame counts, so 0.2 s means 12 frames, and a tween first moves in
 * the frame after the one that made it. Within one pass a tween's setter runs before its
 * completion, and either may kill or start tweens, which the last two groups of tests lean on.
 */
#include "platform/tween/TweenEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/sequence/Sequencer.h"
#include "platform/world/World.h"

namespace glm {
// Readable failures for vector comparisons.
inline void PrintTo(const vec3& v, std::ostream* os) {
    *os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
}  // namespace glm

namespace ys {
namespace {

// The step is counted in ticks, so the clock adds up whole numbers and gathers no rounding error
// over a long run of frames.
constexpr Ticks kFrame = ticksPerFrame(60);

/// A tween engine on a clock the test moves by hand, one 60 fps frame at a time, the way the
/// World does in step 4 of its frame.
struct HandClock {
    // Has to stay above `tweens`: members are initialised in the order they are declared, and the
    // engine is built on this clock.
    FrameClock clock;
    TweenEngine tweens{clock};

    // Runs `count` frames, and none at all for 0, which the one-frame cases of the duration test
    // rely on.
    void frames(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The clock moves on completely before advance(), so the pass already sees the new
            // frame's time, delta and number.
            clock.delta = kFrame;
            clock.now += kFrame;
            ++clock.frame;
            tweens.advance();
        }
    }
};

// An exact comparison on purpose: 7.0 passes, while 6.9999 counts as not whole. Negative whole
// numbers and zero pass too.
bool isWhole(float v) {
    return std::round(v) == v;
}

/// Angle in degrees between two rotations.
float degreesBetween(const Quat& a, const Quat& b) {
    // Taking the absolute value makes q and −q count as the same rotation. The cap at 1 keeps a
    // dot product that rounding pushed slightly above 1 from turning acos into NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    // The dot product of two unit quaternions is the cosine of half the angle between them, hence
    // the doubling. Rotations 20° apart give cos 10° ≈ 0.985 and come back as 20; the result lies
    // between 0 and 180.
    return glm::degrees(2.0f * std::acos(d));
}

// ---- Timing ------------------------------------------------------------------------------------

class MoveOnFirstUpdate : public Component {
  public:
    explicit MoveOnFirstUpdate(Vec3 end) : end_(end) {}
    // The hook is called in each frame but makes its tween in the first one alone; a second move
    // would start the 12 frames over and spoil the count.
    void everyFrame() override {
        if (started_) return;
        started_ = true;
        ref = world().tweens().move(transform(), end_, 0.2f);
    }
    // Set by the hook, so the test copies it after the first runFrame().
    TweenRef ref;

  private:
    Vec3 end_;
    bool started_ = false;
};

// 0.2 s is 12 frames at 60 fps. Whichever way the move is made, the object stays put in frame K,
// is still short of the end in K+11 and stands on it exactly in K+12.
TEST(TweenTiming, MoveMadeInFrameKLandsExactlyInFrameKPlus12) {
    for (const bool fromHook : {false, true}) {
        SCOPED_TRACE(fromHook ? "made by an every-frame hook" : "made between frames");
        World world;
        SceneObject& o = world.createObject("o");
        const Vec3 end(1.5f, -2.0f, 3.25f);
        TweenRef ref;
        if (fromHook) {
            // The hook runs inside the frame, ahead of that frame's tween step, so the engine
            // meets a tween made moments before and has to leave it alone until the next frame.
            auto& mover = o.addComponent<MoveOnFirstUpdate>(end);
            world.runFrame();
            ref = mover.ref;
        } else {
            // One frame runs first here as well, so both ways start counting from the end of frame
            // 1.
            world.runFrame();
            ref = world.tweens().move(o.transform(), end, 0.2f);
        }
        EXPECT_EQ(o.transform().position(), Vec3(0.0f)) << "no movement in the frame it was made";

        world.runFrames(11);
        EXPECT_NE(o.transform().position(), end);
        EXPECT_TRUE(ref.isActive());

        world.runFrame();
        EXPECT_EQ(o.transform().position(), end);
        EXPECT_FALSE(ref.isActive());
    }
}

// Checks the last frame before the end and the end itself for each duration, with linear easing so
// that progress equals the share of frames gone by.
TEST(TweenTiming, ProgressIsElapsedFramesOverDuration) {
    struct Case {
        float seconds;
        int frames;
    };
    // Zero and negative durations take one frame: they finish on the first advance, not inside the
    // call that makes them.
    for (const Case c : {Case{0.2f, 12}, Case{1.0f, 60}, Case{0.25f, 15}, Case{0.0f, 1}, Case{-1.0f, 1}}) {
        SCOPED_TRACE("duration " + std::to_string(c.seconds));
        HandClock h;
        // Lies outside the tween's 0 to 10, so a setter call made too early would show, even one
        // that wrote the start value.
        float value = -1.0f;
        int completions = 0;
        const TweenRef ref =
            h.tweens.floatValue(&value, nullptr, 0.0f, 10.0f, c.seconds, [&](float v) { value = v; })
                .ease(Ease::Linear)
                .onComplete([&] { ++completions; });
        EXPECT_EQ(value, -1.0f) << "nothing applied before the first advance";

        // Stops one frame short of the end. For the one-frame cases this runs nothing, and the
        // tween must still be active and uncompleted.
        h.frames(c.frames - 1);
        if (c.frames > 1) {
            // For 0.2 s this is 11 of 12 frames, 10 · 11/12 ≈ 9.17.
            EXPECT_NEAR(value, 10.0f * static_cast<float>(c.frames - 1) / static_cast<float>(c.frames),
                        1e-4f);
        }
        EXPECT_TRUE(ref.isActive());
        EXPECT_EQ(completions, 0);

        h.frames();
        // Compared exactly: the last frame must give the end value itself, not one that carries
        // rounding from the progress.
        EXPECT_EQ(value, 10.0f);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(ref.isActive());
        EXPECT_EQ(h.tweens.activeCount(), 0u);
    }
}

// ---- Completion, kill, owners ----------------------------------------------------------------

TEST(TweenCompletion, CallbackRunsOnceAfterTheFinalValue) {
    HandClock h;
    int coins = 0;
    std::vector<int> seenByCallback;
    // Records the coins as they stand when the callback runs, so 40 shows that the final value was
    // written first.
    h.tweens.integer(coins, nullptr, 40, 0.5f).onComplete([&] { seenByCallback.push_back(coins); });
    // Four times the 30 frames the tween needs, so a callback that ran again would leave a second
    // entry.
    h.frames(120);
    EXPECT_EQ(seenByCallback, std::vector<int>{40});
}

// Two tweens run on a's transform and one on b's; killing by a's transform must end both of the
// first and leave the third to finish.
TEST(TweenKill, KillingATargetLeavesItsValueAndNeverCompletes) {
    World world;
    SceneObject& a = world.createObject("a");
    SceneObject& b = world.createObject("b");
    std::vector<std::string> completed;
    TweenEngine& tweens = world.tweens();
    tweens.move(a.transform(), Vec3(10.0f), 0.5f).onComplete([&] { completed.push_back("a move"); });
    tweens.scale(a.transform(), Vec3(3.0f), 0.5f).onComplete([&] { completed.push_back("a scale"); });
    tweens.move(b.transform(), Vec3(4.0f), 0.5f).onComplete([&] { completed.push_back("b move"); });
    // 10 of 30 frames: all three tweens are under way and none has arrived.
    world.runFrames(10);

    tweens.kill(&a.transform());
    const Vec3 position = a.transform().position();
    const Vec3 scale = a.transform().localScale();
    // Well past the 20 frames the tweens had left, so a killed tween that kept running would have
    // arrived and completed by now.
    world.runFrames(60);

    EXPECT_EQ(a.transform().position(), position);
    EXPECT_EQ(a.transform().localScale(), scale);
    EXPECT_NE(position, Vec3(10.0f));
    EXPECT_EQ(b.transform().position(), Vec3(4.0f)) << "other targets keep going";
    EXPECT_EQ(completed, std::vector<std::string>{"b move"});
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST(TweenKill, KillingARefEndsOnlyThatTween) {
    HandClock h;
    int a = 0;
    int b = 0;
    int completions = 0;
    // The chained call hands back the ref as well, so this one handle can still kill the tween
    // after its completion is set.
    const TweenRef first = h.tweens.integer(a, nullptr, 100, 0.5f).onComplete([&] { ++completions; });
    h.tweens.integer(b, nullptr, 100, 0.5f);
    h.frames(5);
    first.kill();
    // The value after 5 of 30 frames. A kill neither puts back the start value nor jumps to the
    // end.
    const int frozen = a;
    h.frames(60);
    EXPECT_EQ(a, frozen);
    EXPECT_EQ(b, 100);
    EXPECT_EQ(completions, 0);
}

// A ref stands for one tween, not for the place it occupied. Once that tween has ended, calls
// through the ref must do nothing, even when another tween has moved into the same slot.
TEST(TweenKill, AnOldRefDoesNotReachTheTweenThatReusedItsSlot) {
    HandClock h;
    int a = 0;
    int b = 0;
    const TweenRef old = h.tweens.integer(a, nullptr, 5, 0.1f);
    // 0.1 s is 6 frames, so the first tween has just finished and given up its slot.
    h.frames(6);
    ASSERT_FALSE(old.isActive());

    const TweenRef fresh = h.tweens.integer(b, nullptr, 5, 0.1f);
    old.kill();
    // If this reached the new tween, the callback would fail the test when that tween ends in its
    // sixth frame.
    old.ease(Ease::InBack).onComplete([] { FAIL() << "a finished tween's ref reached a new tween"; });
    // One frame short of the new tween's 6. Had it taken over the old tween's elapsed time, it
    // would have ended already.
    h.frames(5);
    EXPECT_TRUE(fresh.isActive()) << "the reused slot starts its time afresh";
    h.frames();
    EXPECT_FALSE(fresh.isActive());
    EXPECT_EQ(b, 5);
}

// The generic tween is given a key to be killed by and, apart from it, the pointer its setter
// writes through. kill() must match the first and not the second.
TEST(TweenKill, GenericTweenIsKilledByItsKeyNotItsTarget) {
    HandClock h;
    struct Fill {
        float amount = 0.0f;
    } fill;
    // Serves through its address alone; the number in it plays no part.
    const int key = 0;
    const TweenRef ref = h.tweens.value(
        &key, nullptr, Vec4(0.0f), Vec4(1.0f), 1.0f,
        [](void* t, const Vec4& v) { static_cast<Fill*>(t)->amount = v.x; }, &fill);
    h.frames(3);
    h.tweens.kill(&fill);
    // This tween was made with a null owner, so the call also shows that killing null does not
    // sweep up tweens without an owner.
    h.tweens.kill(nullptr);
    EXPECT_TRUE(ref.isActive());
    h.tweens.kill(&key);
    EXPECT_FALSE(ref.isActive());
}

// Covers both ways a tween can belong to an object: through the transform it moves, and through an
// owner passed in beside a plain variable. Destroying the parent has to end the child's tweens
// too.
TEST(TweenOwner, DestroyedOwnerEndsItsTweensSilently) {
    World world;
    SceneObject& parent = world.createObject("parent");
    SceneObject& child = world.createObject("child", &parent);
    SceneObject& bystander = world.createObject("bystander");
    TweenEngine& tweens = world.tweens();
    int score = 0;
    float fill = 0.0f;
    int completions = 0;
    tweens.move(child.transform(), Vec3(5.0f), 0.5f).onComplete([&] { ++completions; });
    tweens.rotateEuler(parent.transform(), Vec3(0.0f, 90.0f, 0.0f), 0.5f).onComplete([&] { ++completions; });
    // The score is a local that outlives the parent, so the tween ends because its owner is gone,
    // not because its target is.
    tweens.integer(score, &parent, 500, 0.5f).onComplete([&] { ++completions; });
    tweens.floatValue(&fill, &child, 0.0f, 1.0f, 0.5f, [&fill](float f) { fill = f; }).onComplete([&] {
        ++completions;
    });
    tweens.move(bystander.transform(), Vec3(1.0f), 0.5f);
    world.runFrames(5);

    world.destroy(parent);
    // The count and the two values are read after a frame has run since destroy(), so the test
    // does not demand that the tweens end inside the destroy call.
    world.runFrame();
    EXPECT_EQ(tweens.activeCount(), 1u) << "only the bystander's tween is left";
    const int scoreAtDestroy = score;
    const float fillAtDestroy = fill;
    // Outlasts the 25 or so frames the tweens had left: a survivor would change a value or
    // complete, and the bystander has time to arrive.
    world.runFrames(60);

    EXPECT_EQ(completions, 0);
    EXPECT_EQ(score, scoreAtDestroy);
    EXPECT_EQ(fill, fillAtDestroy);
    EXPECT_EQ(bystander.transform().position(), Vec3(1.0f));
}

// ---- Rotations ---------------------------------------------------------------------------------

TEST(TweenRotation, QuaternionTweensTakeTheShorterWay) {
    // In each case the short way is 20° and the long way 340°, so a tween that turns the wrong way
    // leaves the allowed arc within a few frames.
    struct Case {
        const char* name;
        float fromYaw;
        float toYaw;
        /// q and −q are the same rotation; the tween must not take the long way for −q.
        bool negateEnd;
        bool local;
        // The yaw half way along the short arc: 350 to 10 passes through 0, 170 to 190 through
        // 180.
        float midYaw;
    };
    const Case cases[] = {
        {"350 to 10", 350.0f, 10.0f, false, false, 0.0f},
        {"350 to 10, end negated", 350.0f, 10.0f, true, false, 0.0f},
        {"10 to 350, local", 10.0f, 350.0f, false, true, 0.0f},
        {"170 to 190, local, end negated", 170.0f, 190.0f, true, true, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        // A turned parent tells world rotation from local rotation.
        SceneObject& parent = world.createObject("parent");
        parent.transform().setLocalEulerAngles(Vec3(0.0f, 40.0f, 0.0f));
        SceneObject& o = world.createObject("o", &parent);
        Transform& t = o.transform();
        // Reads in the same space the tween writes. With the parent turned by 40°, a mix-up of
        // world and local would put the result 40° off.
        const auto read = [&] { return c.local ? t.localRotation() : t.rotation(); };
        const Quat from = quatFromEuler(Vec3(0.0f, c.fromYaw, 0.0f));
        // Multiplying by −1 flips all four components, which leaves the rotation unchanged but
        // makes a plain interpolation start towards the far side.
        const Quat to = quatFromEuler(Vec3(0.0f, c.toYaw, 0.0f)) * (c.negateEnd ? -1.0f : 1.0f);
        if (c.local) {
            t.setLocalRotation(from);
            world.tweens().localRotate(t, to, 1.0f).ease(Ease::Linear);
        } else {
            t.setRotation(from);
            world.tweens().rotate(t, to, 1.0f).ease(Ease::Linear);
        }
        for (int frame = 1; frame <= 60; ++frame) {
            world.runFrame();
            // The whole trip is 20°, so no frame may be further than that from the start. The
            // small extra allows for rounding in acos and in the parent's rotation.
            ASSERT_LE(degreesBetween(read(), from), 20.0f + 1e-2f) << "frame " << frame;
            if (frame == 30) {
                // Frame 30 of 60 with linear easing is exactly half way.
                EXPECT_LT(degreesBetween(read(), quatFromEuler(Vec3(0.0f, c.midYaw, 0.0f))), 1e-2f);
            }
        }
        EXPECT_LT(degreesBetween(read(), to), 1e-3f);
    }
}

// Euler tweens work angle by angle, so each angle has to wrap on its own: from 350 to 10 is +20,
// not −340, and from 20 to 340 is −40, not +320.
TEST(TweenRotation, EulerTweensTurnEachAngleTheShorterWay) {
    struct Case {
        const char* name;
        Vec3 from;
        Vec3 to;
        bool local;
    };
    // Every case passes through (0, 0, 0) half way; the long way would pass 180.
    const Case cases[] = {
        {"yaw 350 to 10", {0.0f, 350.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, false},
        {"pitch 350 to 10, local", {350.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, true},
        {"roll 20 to 340", {0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 340.0f}, false},
        {"yaw and roll, local", {0.0f, 350.0f, 340.0f}, {0.0f, 10.0f, 20.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Transform& t = world.createObject("o").transform();
        // The object has no parent, so world and local angles agree and one way of setting and
        // reading serves both kinds of tween.
        t.setEulerAngles(c.from);
        if (c.local)
            world.tweens().localRotateEuler(t, c.to, 1.0f).ease(Ease::Linear);
        else
            world.tweens().rotateEuler(t, c.to, 1.0f).ease(Ease::Linear);
        // Half of each angle's short way, which is how far it may stray from 0. Yaw 350 to 10
        // gives 20 / 2 = 10; an angle that does not change gives 0 and so has to stay at 0.
        const Vec3 halfSpan = glm::abs(Vec3(deltaAngle(c.from.x, c.to.x), deltaAngle(c.from.y, c.to.y),
                                            deltaAngle(c.from.z, c.to.z))) /
                              2.0f;
        for (int frame = 1; frame <= 60; ++frame) {
            world.runFrame();
            const Vec3 e = t.eulerAngles();
            for (int axis = 0; axis < 3; ++axis) {
                // The angle may be read back as 350 or as −10; deltaAngle from 0 turns both into
                // −10 before the size is compared.
                ASSERT_LE(std::abs(deltaAngle(0.0f, e[axis])), halfSpan[axis] + 1e-2f) << "frame " << frame;
            }
            if (frame == 30) {
                // Half way, all angles are 0, so the rotation must be the identity.
                EXPECT_LT(degreesBetween(t.rotation(), Quat(1.0f, 0.0f, 0.0f, 0.0f)), 1e-2f);
            }
        }
        EXPECT_LT(degreesBetween(t.rotation(), quatFromEuler(c.to)), 1e-3f);
    }
}

// ---- Axis tweens -----------------------------------------------------------------------------

/// Something else moving the object: sets local z every frame, before tweens run.
class ZMover : public Component {
  public:
    // Reads the whole position and puts it back with a new z, which keeps the x and y the tweens
    // wrote in the frame before.
    void everyFrame() override {
        Vec3 p = transform().localPosition();
        p.z = zAt(world().frameCount());
        transform().setLocalPosition(p);
    }
    // Steps of a quarter are exact in a float, so the tests can compare z with plain equality.
    // Frame 4 gives 1.0.
    static float zAt(std::int64_t frame) { return 0.25f * static_cast<float>(frame); }
};

// Three writers share one position: a tween on x, a tween on y and ZMover on z. Each must leave
// the other two axes as it finds them in that frame.
TEST(TweenAxis, AxisTweensWriteOnlyTheirAxisAndCombine) {
    using Start = std::function<void(TweenEngine&, Transform&)>;
    struct Case {
        const char* name;
        Start x;
        Start y;
    };
    const Case cases[] = {
        {"world", [](TweenEngine& e, Transform& t) { e.moveX(t, 5.0f, 0.5f); },
         [](TweenEngine& e, Transform& t) { e.moveY(t, 7.0f, 0.3f); }},
        {"local", [](TweenEngine& e, Transform& t) { e.localMoveX(t, 5.0f, 0.5f); },
         [](TweenEngine& e, Transform& t) { e.localMoveY(t, 7.0f, 0.3f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& o = world.createObject("o");
        o.transform().setLocalPosition(Vec3(1.0f, 1.0f, 1.0f));
        o.addComponent<ZMover>();
        c.x(world.tweens(), o.transform());
        c.y(world.tweens(), o.transform());
        // 40 frames outlast both tweens, 30 frames for x and 18 for y, so z is also checked after
        // one and then both have ended.
        for (int frame = 0; frame < 40; ++frame) {
            world.runFrame();
            // ZMover writes before the tweens run, so a tween that put back a whole position
            // remembered from its start would bring an old z with it and fail here.
            ASSERT_EQ(o.transform().localPosition().z, ZMover::zAt(world.frameCount()));
        }
        EXPECT_EQ(o.transform().localPosition(), Vec3(5.0f, 7.0f, ZMover::zAt(world.frameCount())));
    }
}

// The same numbers mean different places in the two spaces, and an axis tween must keep the other
// two axes in its own space.
TEST(TweenAxis, WorldAxisAndLocalAxisDifferUnderAParent) {
    struct Case {
        const char* name;
        std::function<void(TweenEngine&, Transform&)> start;
        // The expected end as a world position, also for local tweens. Local x = 5 ends at 100 + 2
        // · 5 = 110 and local z = −3 at 2 · −3 = −6, while moveX to 5 ends at world x = 5.
        Vec3 world;
    };
    // Parent at x = 100, scaled 2: local (1, 1, 1) is world (102, 2, 2).
    const Case cases[] = {
        {"moveX", [](TweenEngine& e, Transform& t) { e.moveX(t, 5.0f, 0.2f); }, {5.0f, 2.0f, 2.0f}},
        {"localMoveX",
         [](TweenEngine& e, Transform& t) { e.localMoveX(t, 5.0f, 0.2f); },
         {110.0f, 2.0f, 2.0f}},
        {"moveZ", [](TweenEngine& e, Transform& t) { e.moveZ(t, -3.0f, 0.2f); }, {102.0f, 2.0f, -3.0f}},
        {"localMoveZ",
         [](TweenEngine& e, Transform& t) { e.localMoveZ(t, -3.0f, 0.2f); },
         {102.0f, 2.0f, -6.0f}},
        {"move",
         [](TweenEngine& e, Transform& t) { e.move(t, Vec3(-1.0f, 0.0f, 4.0f), 0.2f); },
         {-1.0f, 0.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneObject& parent = world.createObject("parent");
        parent.transform().setLocalPosition(Vec3(100.0f, 0.0f, 0.0f));
        parent.transform().setLocalScale(Vec3(2.0f));
        SceneObject& o = world.createObject("o", &parent);
        o.transform().setLocalPosition(Vec3(1.0f));
        c.start(world.tweens(), o.transform());
        world.runFrames(12);
        const Vec3 p = o.transform().position();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(p[axis], c.world[axis], 1e-4f) << "axis " << axis;
        }
    }
}

// ---- Whole numbers -----------------------------------------------------------------------------

TEST(TweenInteger, CountsInWholeStepsMonotonicallyToTheExactEnd) {
    struct Case {
        int from;
        int to;
        float seconds;
        Ease easing;
    };
    // The counts run in both directions, and the last one jumps by thousands a frame, so an end
    // that is slightly off would show.
    for (const Case c : {Case{0, 100, 1.0f, Ease::OutQuad}, Case{250, 7, 0.5f, Ease::InOutCubic},
                         Case{-5, 5, 0.3f, Ease::Linear}, Case{0, 123457, 0.7f, Ease::OutQuad}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        HandClock h;
        int value = c.from;
        h.tweens.integer(value, nullptr, c.to, c.seconds).ease(c.easing);
        // Multiplying by this sign lets the two checks below serve falling counts too. From 250 to
        // 7, a value of 100 gives (100 − 7) · −1 = −93, which is not past the end.
        const int direction = c.to > c.from ? 1 : -1;
        int previous = value;
        // Runs until the engine has no active tween, so the loop depends on the tween ending by
        // itself.
        while (h.tweens.activeCount() > 0) {
            h.frames();
            ASSERT_GE((value - previous) * direction, 0);
            ASSERT_LE((value - c.to) * direction, 0);
            previous = value;
        }
        EXPECT_EQ(value, c.to);
    }
}

TEST(TweenInteger, RoundsToTheNearestWholeNumber) {
    HandClock h;
    int value = 0;
    h.tweens.integer(value, nullptr, 10, 1.0f).ease(Ease::Linear);
    // After n frames the exact count is n/6: frame 4 = 0.67 and frame 10 = 1.67, which rounding
    // down would show as 0 and 1.
    h.frames(4);
    EXPECT_EQ(value, 1);
    h.frames(6);
    EXPECT_EQ(value, 2);
}

// Runs the same tweens with and without snapping; the plain run shows that the check for whole
// numbers can fail at all.
TEST(TweenSnap, SnappedTweensOnlyShowWholeNumbers) {
    for (const bool snap : {false, true}) {
        SCOPED_TRACE(snap ? "snapped" : "not snapped");
        World world;
        Transform& t = world.createObject("o").transform();
        float fov = 60.0f;
        // The end at 7.6 is not whole, so snapping has to round the final value as well, to 8. The
        // 75.5 below sits exactly on a half and goes up to 76.
        world.tweens().move(t, Vec3(10.0f, -4.0f, 7.6f), 1.0f).snap(snap);
        world.tweens().floatValue(&fov, nullptr, 60.0f, 75.5f, 1.0f, [&fov](float f) { fov = f; }).snap(snap);
        bool allWhole = true;
        for (int frame = 0; frame < 60; ++frame) {
            world.runFrame();
            const Vec3 p = t.position();
            // Stays true only if all four numbers are whole in all 60 frames. Unsnapped, a single
            // broken frame is enough to clear it.
            allWhole = allWhole && isWhole(p.x) && isWhole(p.y) && isWhole(p.z) && isWhole(fov);
        }
        EXPECT_EQ(allWhole, snap);
        EXPECT_EQ(t.position(), snap ? Vec3(10.0f, -4.0f, 8.0f) : Vec3(10.0f, -4.0f, 7.6f));
        EXPECT_EQ(fov, snap ? 76.0f : 75.5f);
    }
}

// ---- Callbacks and order -------------------------------------------------------------------------

TEST(TweenCallbacks, CallbackStartsTheNextTweenOnTheSameTarget) {
    World world;
    Transform& t = world.createObject("o").transform();
    TweenEngine& tweens = world.tweens();
    const Vec3 a(2.0f, 0.0f, 0.0f);
    const Vec3 b(2.0f, 5.0f, 0.0f);
    int arrivals = 0;
    tweens.move(t, a, 0.2f).onComplete([&] {
        // The usual pattern: clear the target, then start anew. The finished tween is gone already.
        tweens.kill(&t);
        tweens.move(t, b, 0.2f).onComplete([&] { ++arrivals; });
    });

    world.runFrames(12);
    // Exactly at the first end: the new tween must not take a step in the frame whose completion
    // made it.
    EXPECT_EQ(t.position(), a);
    EXPECT_EQ(tweens.activeCount(), 1u);
    world.runFrames(11);
    EXPECT_NE(t.position(), b);
    world.runFrame();
    EXPECT_EQ(t.position(), b);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// Both tweens are due in frame 12 and share the key &value. The first one's completion kills by
// that key before the second has had its turn.
TEST(TweenCallbacks, CallbackKillingTheTargetStopsATweenDueInTheSameFrame) {
    HandClock h;
    float value = 0.0f;
    std::vector<std::string> completed;
    TweenRef self;
    // The callback captures `self` by reference and runs in a later frame, by which time this
    // assignment has filled it in.
    self =
        h.tweens.floatValue(&value, nullptr, 0.0f, 1.0f, 0.2f, [&](float v) { value = v; }).onComplete([&] {
            completed.push_back("first");
            // The tween has already finished when its completion runs, so killing it through its
            // own ref has to do nothing.
            self.kill();
            h.tweens.kill(&value);
        });
    h.tweens.floatValue(&value, nullptr, 0.0f, 2.0f, 0.2f, [&](float v) { value = v; }).onComplete([&] {
        completed.push_back("second");
    });
    h.frames(30);
    EXPECT_EQ(completed, std::vector<std::string>{"first"});
    // Had the second tween still run in this pass, the value would be 2.
    EXPECT_EQ(value, 1.0f) << "the second tween was killed before its final value";
    EXPECT_EQ(h.tweens.activeCount(), 0u);
}

TEST(TweenCallbacks, SetterThatKillsItsOwnTweenStopsItsCompletion) {
    HandClock h;
    float value = 0.0f;
    bool completed = false;
    h.tweens
        .floatValue(&value, nullptr, 0.0f, 1.0f, 0.2f,
                    [&](float v) {
                        value = v;
                        // The setter receives 1.0 in the last frame, after which the completion
                        // would be due. The engine has to notice, once the setter returns, that
                        // the tween is gone.
                        if (v >= 1.0f) h.tweens.kill(&value);
                    })
        .onComplete([&] { completed = true; });
    h.frames(20);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(completed);
}

TEST(TweenCallbacks, SetterMayReplaceItsOwnTweenWhileRunning) {
    // Captures too big for std::function's inline buffer live on the heap: the running setter's
    // own state must survive it killing its tween and starting another in the same place.
    struct Big {
        std::array<int, 16> payload;
    };
    HandClock h;
    float value = 0.0f;
    std::vector<int> seen;
    const Big first{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    const Big second{{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}};
    // Both payloads are captured by value, so they live inside the setter's own state and are lost
    // if that state is destroyed too early.
    h.tweens.floatValue(&value, nullptr, 0.0f, 1.0f, 1.0f, [&h, &value, &seen, first, second](float) {
        h.tweens.kill(&value);
        h.tweens.floatValue(&value, nullptr, 0.0f, 1.0f, 1.0f,
                            [&seen, second](float) { seen.push_back(second.payload[15]); });
        // Read after the kill and the new start, while this setter is still running; its captures
        // have to be intact up to here.
        seen.push_back(first.payload[15]);
    });
    h.frames(3);
    // Frame 1 runs the first setter, which records 1 and starts the second tween. That one moves
    // in frames 2 and 3 and records 2 each time.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(h.tweens.activeCount(), 1u);
}

// ---- The pool: ended tweens leave the update order during the pass ----------------------------

TEST(TweenPool, TweenKilledDuringAPassStopsWhereItIsAndTheRestKeepMoving) {
    // Four linear 0 → 60 tweens over 60 frames, one unit a frame. In frame 3 one of them kills
    // another: one not yet moved in this pass (it keeps frame 2's value) or one already moved
    // (it keeps frame 3's).
    struct Case {
        const char* name;
        // Places in the order of creation. Tween 0 kills 2 before the pass gets there; tween 3
        // kills 1 after the pass has gone by.
        std::size_t killer;
        std::size_t victim;
        float victimValue;
    };
    for (const Case c : {Case{"later in the pool", 0, 2, 2.0f}, Case{"earlier in the pool", 3, 1, 3.0f}}) {
        SCOPED_TRACE(c.name);
        HandClock h;
        std::array<float, 4> values{};
        std::array<int, 4> completions{};
        std::array<TweenRef, 4> refs;
        for (std::size_t i = 0; i < 4; ++i) {
            refs[i] = h.tweens
                          .floatValue(&values[i], nullptr, 0.0f, 60.0f, 1.0f,
                                      [&, i](float v) {
                                          values[i] = v;
                                          // Fires in frame 3 alone, when the linear value is
                                          // exactly 3. The refs are captured by reference and are
                                          // all filled in before the first frame.
                                          if (i == c.killer && v == 3.0f) refs[c.victim].kill();
                                      })
                          .ease(Ease::Linear)
                          .onComplete([&, i] { ++completions[i]; });
        }
        h.frames(3);
        EXPECT_EQ(values[c.victim], c.victimValue);
        EXPECT_EQ(h.tweens.activeCount(), 3u);
        // At frame 30 each survivor must stand at 30. One skipped while the pass closed the gap
        // would be a unit behind, and one moved twice a unit ahead.
        h.frames(27);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(values[i], i == c.victim ? c.victimValue : 30.0f) << "tween " << i;
        h.frames(30);
        for (std::size_t i = 0; i < 4; ++i) {
            // Survivors end on 60 and complete once; the victim keeps its value and does not
            // complete.
            EXPECT_EQ(values[i], i == c.victim ? c.victimValue : 60.0f) << "tween " << i;
            EXPECT_EQ(completions[i], i == c.victim ? 0 : 1) << "tween " << i;
        }
        EXPECT_EQ(h.tweens.activeCount(), 0u);
    }
}

TEST(TweenPool, CallbackKillsATweenTheSamePassHasAlreadyMovedUp) {
    // A tween killed between frames leaves a stale entry at the front; the pass moves the next
    // one up into its place. A completion further on kills that one by its key and starts
    // another: the kill must end it once, and the new tween first move in the next frame.
    HandClock h;
    int stale = 0;
    int moved = 0;
    int fresh = 0;
    // The tween that becomes the stale entry: it is killed before the first frame, so `stale`
    // stays 0 throughout.
    const TweenRef front = h.tweens.integer(stale, nullptr, 100, 1.0f).ease(Ease::Linear);
    h.tweens.integer(moved, nullptr, 60, 1.0f).ease(Ease::Linear);
    // 0.1 s is 6 frames, so this completion runs in frame 6, after `moved` has taken its own step
    // to 6 in the same pass.
    h.tweens.integer(fresh, nullptr, 1, 0.1f).ease(Ease::Linear).onComplete([&] {
        h.tweens.kill(&moved);
        // Starts from the 1 that the finished tween left behind and reuses the same variable as
        // its key.
        h.tweens.integer(fresh, nullptr, 13, 0.2f).ease(Ease::Linear);
    });
    front.kill();
    h.frames(6);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(moved, 6);
    // The killed tween must leave the count once: taken off twice, it would hide the new tween
    // here; not taken off, it would show as a second one.
    EXPECT_EQ(h.tweens.activeCount(), 1u) << "only the tween the completion started";
    h.frames();
    EXPECT_EQ(fresh, 2) << "from 1 to 13 in 12 frames: one a frame";
    h.frames(5);
    // Six of the 12 frames: 1 + 6 = 7.
    EXPECT_EQ(fresh, 7);
    h.frames(6);
    EXPECT_EQ(fresh, 13);
    EXPECT_EQ(moved, 6);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(h.tweens.activeCount(), 0u);
}

// When two tweens share a target, the one made later must have the last word, whatever slot it
// sits in.
TEST(TweenOrder, NewerTweenOnATargetWritesLastEvenInAnOlderSlot) {
    HandClock h;
    int filler = 0;
    int value = 0;
    // There to take up the first slot until the older tween on `value` has its own; its 5 s are
    // not meant to run out.
    const TweenRef early = h.tweens.integer(filler, nullptr, 1, 5.0f);
    h.tweens.integer(value, nullptr, 50, 0.2f);
    early.kill();
    // Takes the slot the first tween left, ahead of the older tween on `value`.
    h.tweens.integer(value, nullptr, 100, 0.2f);
    EXPECT_EQ(h.tweens.activeCount(), 2u) << "a later tween does not end an earlier one";
    // Both tweens end in frame 12. Run in slot order, the older one would write last and leave 50.
    h.frames(12);
    EXPECT_EQ(value, 100);
}

}  // namespace
}  // namespace ys
