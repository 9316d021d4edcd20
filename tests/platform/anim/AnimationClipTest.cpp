/*
 * Checks the parts of animation that work on plain data, with no world running: keys and events go
 * in, and blended vectors, rotations or event times come out. Rotation sampling is first held to
 * known half-way angles; the plain version then serves as the reference that the memo version has
 * to match bit for bit. Event crossings go through one helper that turns seconds into ticks and
 * collects what the callback receives.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "AnimTestSupport.h"
#include "platform/anim/AnimationClip.h"

namespace ys {
namespace {

using test::key;

// The first key is at 0.5, so time 0.0 falls before the keys and has to give the first value. Time
// 0.75 is half way through the first span, so (0, 0, 0) and (2, 4, -2) blend to (1, 2, -1).
TEST(SampleLinear, HoldsTheEndsAndBlendsBetweenKeys) {
    const std::vector<Keyframe> keys = {key(0.5f, Vec3(0, 0, 0)), key(1.0f, Vec3(2, 4, -2)),
                                        key(2.0f, Vec3(2, 0, 0))};
    struct Case {
        float time;
        Vec3 expected;
    };
    for (const Case& c : {Case{0.0f, Vec3(0, 0, 0)}, Case{0.75f, Vec3(1, 2, -1)}, Case{1.0f, Vec3(2, 4, -2)},
                          Case{1.5f, Vec3(2, 2, -1)}, Case{9.0f, Vec3(2, 0, 0)}}) {
        const Vec3 v = sampleLinear(keys, c.time);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.time;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.time;
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.time;
    }
}

/// Angle in degrees between two rotations.
float angleBetween(const Quat& a, const Quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
    // lift the dot product of two equal rotations just above 1, where acos gives NaN, and NaN
    // would fail the less-than checks below.
    return glm::degrees(2.0f *
                        std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

TEST(SampleRotation, TurnsTheShorterWayBetweenEulerKeys) {
    struct Case {
        Vec3 from, to;
        Vec3 halfWay;
    };
    for (const Case& c : {Case{Vec3(0, 0, 0), Vec3(0, 90, 0), Vec3(0, 45, 0)},
                          // Through 0, not the long way through 180.
                          Case{Vec3(0, 350, 0), Vec3(0, 10, 0), Vec3(0, 0, 0)},
                          Case{Vec3(-30, 0, 0), Vec3(30, 0, 0), Vec3(0, 0, 0)}}) {
        const std::vector<Keyframe> keys = {key(0.0f, c.from), key(1.0f, c.to)};
        EXPECT_LT(angleBetween(sampleRotation(keys, 0.5f), quatFromEuler(c.halfWay)), 0.01f);
        EXPECT_LT(angleBetween(sampleRotation(keys, 1.0f), quatFromEuler(c.to)), 0.01f);
    }
}

TEST(SampleRotation, AMemoGivesTheSameBitsAsTurningEveryKey) {
    std::vector<Keyframe> keys = {key(0.0f, Vec3(0, 0, 0)), key(0.4f, Vec3(10, 80, -5)),
                                  key(1.0f, Vec3(0, 350, 20))};
    RotationKeysMemo memo;
    // One memo serves all the calls in this test, so a check also depends on what earlier times
    // and edits left in it, and the order of the lines below matters. Bytes are compared because
    // == takes -0 and 0 as equal.
    const auto same = [&](float time) {
        const Quat plain = sampleRotation(keys, time);
        const Quat memoised = sampleRotation(keys, time, memo);
        return std::memcmp(&plain, &memoised, sizeof plain) == 0;
    };
    // Forwards through both spans and past the end, then back to the start.
    for (float time : {-1.0f, 0.0f, 0.1f, 0.3f, 0.4f, 0.7f, 1.0f, 3.0f, 0.2f})
        EXPECT_TRUE(same(time)) << time;
    // A key changed in place, by a value and by a sign of zero, is turned again.
    keys[1].value = Vec3(10, 81, -5);
    EXPECT_TRUE(same(0.2f));
    // -0.0f == 0.0f is true, so a memo comparing its keys with == would miss this edit.
    keys[0].value = Vec3(-0.0f, 0, 0);
    EXPECT_TRUE(same(0.2f));
    EXPECT_TRUE(same(-1.0f));
    // A key moved in time, keeping a time between the same two keys and then not.
    EXPECT_TRUE(same(0.2f));
    // With the middle key at 0.6, time 0.5 lies between keys 0 and 1, the pair used for 0.2 just
    // before. At 0.45 the same time lies between keys 1 and 2, and 0.3 then goes back to the first
    // pair.
    keys[1].time = 0.6f;
    EXPECT_TRUE(same(0.5f));
    keys[1].time = 0.45f;
    EXPECT_TRUE(same(0.5f));
    EXPECT_TRUE(same(0.3f));
    // Keys a hair apart are blended straight, as the plain interpolation does.
    keys = {key(0.0f, Vec3(0, 10, 0)), key(1.0f, Vec3(0, 10.001f, 0))};
    for (float time : {0.25f, 0.5f, 0.75f}) EXPECT_TRUE(same(time)) << time;
}

TEST(SampleRotation, ManyCurvesOfTheSameKeysGiveTheBitsOfOneTurnedAlone) {
    // Animators of one kind sample the same keys at the same times, one after another, with
    // other curves between them.
    const std::vector<Keyframe> idle = {key(0.0f, Vec3(0, 0, -4)), key(0.6f, Vec3(6, 0, -8)),
                                        key(1.2f, Vec3(0, 0, -4))};
    const std::vector<Keyframe> sway = {key(0.0f, Vec3(3, 40, 0)), key(0.5f, Vec3(-20, 100, 7))};
    std::array<RotationKeysMemo, 3> idles;
    std::array<RotationKeysMemo, 3> sways;
    // The last time is 399 * 0.0037, about 1.476, past the end of both idle (1.2) and sway (0.5),
    // so blended spans and held ends are both covered.
    for (int frame = 0; frame < 400; ++frame) {
        const float time = static_cast<float>(frame) * 0.0037f;
        for (std::size_t i = 0; i < idles.size(); ++i) {
            const Quat a = sampleRotation(idle, time, idles[i]);
            const Quat b = sampleRotation(sway, time + static_cast<float>(i) * 0.01f, sways[i]);
            const Quat plainA = sampleRotation(idle, time);
            const Quat plainB = sampleRotation(sway, time + static_cast<float>(i) * 0.01f);
            EXPECT_EQ(std::memcmp(&a, &plainA, sizeof a), 0) << "frame " << frame << ", curve " << i;
            EXPECT_EQ(std::memcmp(&b, &plainB, sizeof b), 0) << "frame " << frame << ", curve " << i;
        }
    }
}

std::vector<Ticks> crossings(const std::vector<AnimationEvent>& events, double length, bool loop, double from,
                             double to, bool includeFrom) {
    std::vector<Ticks> seen;
    forEachCrossing(events, ticksFromSeconds(length), loop, ticksFromSeconds(from), ticksFromSeconds(to),
                    includeFrom, [&](std::size_t, Ticks at) {
                        seen.push_back(at);
                        return true;
                    });
    return seen;
}

TEST(ForEachCrossing, CountsEachPassOnceInTimeOrder) {
    AnimationEvent early;
    early.time = 0.0f;
    AnimationEvent late;
    late.time = 0.3f;
    const std::vector<AnimationEvent> events = {early, late};
    const Ticks t0 = 0;
    const Ticks t3 = ticksFromSeconds(0.3);
    const Ticks t5 = ticksFromSeconds(0.5);
    struct Case {
        const char* what;
        bool loop;
        double from, to;
        bool includeFrom;
        std::vector<Ticks> expected;
    };
    // A frame covers the times after `from` up to and including `to`, so an event on a boundary
    // belongs to one frame only; includeFrom adds the start. Looping from 0.2 to 1.4 with length
    // 0.5, the 0.3 event falls at 0.3, 0.8 and 1.3, and the time-0 event at 0.5 and 1.0.
    const std::vector<Case> cases = {
        {"first advance includes time 0", false, 0.0, 0.1, true, {t0}},
        {"later advances exclude their start", false, 0.0, 0.1, false, {}},
        {"an event on the end of the frame counts", false, 0.1, 0.3, false, {t3}},
        {"one huge frame passes both", false, 0.0, 9.0, true, {t0, t3}},
        {"no loop: nothing after the end", false, 0.5, 9.0, false, {}},
        {"loop: every pass, in order", true, 0.2, 1.4, false, {t3, t5, t5 + t3, 2 * t5, 2 * t5 + t3}},
        {"loop: start of a pass is the end of the last", true, 0.4, 0.5, false, {t5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crossings(events, 0.5, c.loop, c.from, c.to, c.includeFrom), c.expected) << c.what;
}

TEST(AnimatorStateLength, IsTheLastKeyOrEventUnlessGiven) {
    AnimatorState s = test::slide("A", 0.4f, 0.7f);
    // A length of 0 counts as not given. The last key is at 0.4 and the event at 0.7, so the later
    // of the two decides.
    s.length = 0.0f;
    EXPECT_EQ(s.lengthTicks(), ticksFromSeconds(0.7));
    s.length = 2.0f;
    EXPECT_EQ(s.lengthTicks(), ticksFromSeconds(2.0));
}

}  // namespace
}  // namespace ys
