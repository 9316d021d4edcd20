/*
 * Checks how a power becomes a gun model, a counted label, a year bar fill and a notice. The
 * static functions of GunParentScript are tested from tables, while Rig loads the level without
 * starting the run and changes the power through rise and fall. Those start LevelUp or LevelDown,
 * which switches or swells the model and counts the label from powerWritten to the new power. The
 * effects spread over many frames, so the tests advance the world by set frames or seconds before
 * they look. Two helpers drive a TweenEngine from a hand-set clock to compare two ways of
 * counting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/physics/Collider.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/UiImage.h"
#include "rig/SingleGun.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

// ---- Power to model --------------------------------------------------------------------------

TEST(GunChoice, RiseAndFallRules) {
    // The rows fit (power - 1) / interval after a rise and power / interval after a fall, in whole
    // numbers and capped at the last model. Power 20 gives 19 / 10 = 1 rising but 20 / 10 = 2
    // falling, so the two differ only on an exact step. Power 70 would give 7 on a fall and is
    // held at 6.
    const struct {
        int power, interval, models, rise, fall;
    } cases[] = {
        {1, 10, 7, 0, 0},  {9, 10, 7, 0, 0},   {10, 10, 7, 0, 1},  {11, 10, 7, 1, 1},
        {19, 10, 7, 1, 1}, {20, 10, 7, 1, 2},  {21, 10, 7, 2, 2},  {69, 10, 7, 6, 6},
        {70, 10, 7, 6, 6}, {200, 10, 7, 6, 6}, {5, 100, 15, 0, 0}, {1500, 100, 15, 14, 14},
        {1, 10, 1, 0, 0},  {500, 10, 1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GunParentScript::gunAfterRise(c.power, c.interval, c.models), c.rise)
            << "rise to " << c.power;
        EXPECT_EQ(GunParentScript::gunAfterFall(c.power, c.interval, c.models), c.fall)
            << "fall to " << c.power;
    }
}

/// The fixture level's rig: models Stone and Club (close range), then Pistol and Rifle, ten
/// years apart, settled on its first model.
struct Rig {
    GameWorld g;
    Rig() {
        g.load();
        // The first model's own switch has to end first, or its tweens would mix with those a test
        // starts.
        g.world.runFor(0.7);
    }
    GunParentScript& rig() { return g.rig(); }
    Transform& model(const char* name) { return g.object(std::string("Player/") + name).transform(); }
    // The power is written before the sequence starts, since the sequence works from currentPower.
    // Nothing compares it with the old power: the method called decides the direction, so a test
    // can rise and then fall to the same number.
    void rise(int power) {
        rig().currentPower = power;
        rig().startSequence(rig().LevelUp(1));
    }
    void fall(int power) {
        rig().currentPower = power;
        rig().startSequence(rig().LevelDown(1));
    }
    std::string label() { return g.text("Canvas/InGame/PowerText"); }
};

TEST(GunModels, SetUpCollectsTheTaggedChildrenAndShowsTheFirst) {
    Rig r;
    ASSERT_EQ(r.rig().GunsInside.size(), 4u) << "the untagged Base is not a model";
    EXPECT_EQ(r.rig().GunsInside[1]->name(), "Club");
    // The scale each model had in the level is kept here before the hidden ones are shrunk to
    // zero, so Club can later grow back to 1.2 and not to 1.
    EXPECT_EQ(r.rig().GunsScale[1], Vec3(1.2f));
    EXPECT_EQ(r.model("Stone").localScale(), Vec3(1.0f));
    EXPECT_EQ(r.model("Club").localScale(), Vec3(0.0f));
    EXPECT_FALSE(r.rig().canShoot);
    EXPECT_FLOAT_EQ(r.rig().currentAnimDistance, 2.5f);
}

TEST(GunModels, StartPowerComesFromTheStoreWithZeroRepairedToFive) {
    // Only zero is replaced, and the 5 is written back to the store. A negative power stays as it
    // is and just loses its sign on the label.
    const struct { int stored, power; } cases[] = {{0, 5}, {12, 12}, {-3, -3}};
    for (const auto& c : cases) {
        GameWorld g;
        // The store is filled before the load, because the rig takes its power from there as the
        // level comes up.
        g.store().setInt("StartPower", c.stored);
        g.load();
        g.world.runFrame();
        EXPECT_EQ(g.rig().currentPower, c.power);
        EXPECT_EQ(g.store().getInt("StartPower"), c.power);
        EXPECT_EQ(g.text("Canvas/InGame/PowerText"), std::to_string(std::abs(c.power)));
    }
}

TEST(GunModels, RisingToAFirearmSwitchesModelsAndTakesItsFiringData) {
    Rig r;
    r.rise(25);
    // Three frames in, the new model's firing data is already in place while canShoot still holds
    // fire. The counter starts at the full interval, so the first shot also waits 0.25 s.
    r.g.world.runFrames(3);
    EXPECT_EQ(r.rig().currentGun, 2);
    EXPECT_FALSE(r.rig().canShoot) << "no firing during the switch";
    EXPECT_TRUE(r.rig().rotate);
    EXPECT_EQ(r.rig().currentBullet, "PistolBullet");
    EXPECT_EQ(r.rig().currentSpark, "PistolSpark");
    EXPECT_FLOAT_EQ(r.rig().currentShootInterval, 0.25f);
    EXPECT_FLOAT_EQ(r.rig().shootCounter, 0.25f);
    EXPECT_EQ(r.rig().currentShootPoint, &r.model("Pistol/Muzzle"));

    r.g.world.runFor(0.3);
    EXPECT_TRUE(r.rig().canShoot);
    EXPECT_FALSE(r.rig().rotate);
    r.g.world.runFor(0.3);
    EXPECT_EQ(r.model("Stone").localScale(), Vec3(0.0f));
    EXPECT_EQ(r.model("Pistol").localScale(), Vec3(0.8f));
    // The collider belongs to the rig and not to the model, so it has to be resized at each
    // switch.
    const Vec3 box = r.rig().object().getComponent<BoxCollider>()->size();
    EXPECT_NEAR(box.x, 0.32f, 1e-3f);
    EXPECT_NEAR(box.z, 0.8f, 1e-3f);
}

TEST(GunModels, APowerOnAStepShowsTheLowerModelAfterARiseAndTheHigherAfterAFall) {
    Rig r;
    // On a rise 20 still counts as Club, (20 - 1) / 10 = 1. The fall to the same 20 then moves up
    // to Pistol, 20 / 10 = 2.
    r.rise(20);
    r.g.world.runFor(0.7);
    EXPECT_EQ(r.rig().currentGun, 1);
    r.fall(20);
    r.g.world.runFor(0.7);
    EXPECT_EQ(r.rig().currentGun, 2);
    EXPECT_EQ(r.model("Pistol").localScale(), Vec3(0.8f));
    EXPECT_EQ(r.model("Club").localScale(), Vec3(0.0f));
}

TEST(GunModels, AChangeWithinTheStepSwellsTheModelAndPlaysAMediumTap) {
    Rig r;
    // The level's start may have left taps in the outbox, so only the one added after this count
    // is expected.
    const auto taps = r.g.world.outbox().byService("haptics").size();
    r.rise(7);
    float peak = 0.0f;
    // The swell is over within moments, so its top is caught by sampling each frame: 1.2 times
    // Stone's resting scale of 1.
    for (int frame = 0; frame < 20; ++frame) {
        r.g.world.runFrame();
        peak = std::max(peak, r.model("Stone").localScale().x);
    }
    EXPECT_EQ(r.rig().currentGun, 0);
    EXPECT_NEAR(peak, 1.2f, 1e-4f);
    r.g.world.runFor(0.2);
    EXPECT_EQ(r.model("Stone").localScale(), Vec3(1.0f));
    const auto events = r.g.world.outbox().byService("haptics");
    ASSERT_EQ(events.size(), taps + 1);
    EXPECT_EQ(events.back().name, "medium");
}

TEST(GunModels, ASwitchDuringASwellLeavesOnlyTheNewModelShowing) {
    Rig r;
    r.rise(7);
    // Six frames are enough to be in the middle of the swell. If its return leg outlived the
    // switch, it would bring Stone back to scale 1 beside Club.
    r.g.world.runFrames(6);
    r.rise(15);
    r.g.world.runFor(1.0);
    EXPECT_EQ(r.model("Stone").localScale(), Vec3(0.0f));
    EXPECT_EQ(r.model("Club").localScale(), Vec3(1.2f));
}

TEST(GunModels, APowerOfZeroOrLessBecomesOne) {
    // Zero and a negative power are both lifted to 1 in the first frame, so the label counts
    // towards 1 and the model index cannot fall below 0.
    for (int power : {0, -40}) {
        Rig r;
        r.fall(power);
        r.g.world.runFrame();
        EXPECT_EQ(r.rig().currentPower, 1);
        r.g.world.runFor(0.7);
        EXPECT_EQ(r.label(), "1");
        EXPECT_EQ(r.rig().currentGun, 0);
    }
}

TEST(PowerLabel, CountsThroughNegativesAsAbsoluteValuesAndEndsPlain) {
    Rig r;
    // The count begins at the number last written, so setting this makes it run from -30 to 10
    // although the rig never had that power.
    r.rig().powerWritten = -30;
    r.rise(10);
    std::vector<int> shown;
    for (int frame = 0; frame < 60; ++frame) {
        r.g.world.runFrame();
        const std::string text = r.label();
        ASSERT_FALSE(text.empty());
        ASSERT_NE(text[0], '-') << "frame " << frame;
        // Only changes are kept, so frames that repeat a number, such as those after the count has
        // ended, add nothing.
        if (shown.empty() || shown.back() != std::stoi(text)) shown.push_back(std::stoi(text));
    }
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), 30);
    // The count passes zero (at 1.3 a frame it may step over it exactly) and turns back up.
    const auto lowest = std::min_element(shown.begin(), shown.end());
    EXPECT_LE(*lowest, 1);
    EXPECT_TRUE(std::is_sorted(shown.begin(), lowest, std::greater<>()));
    EXPECT_TRUE(std::is_sorted(lowest, shown.end()));
    EXPECT_EQ(shown.back(), 10);
    EXPECT_EQ(r.rig().powerWritten, 10);

    Transform& label = r.g.object("Canvas/InGame/PowerText").transform();
    EXPECT_EQ(r.g.object("Canvas/InGame/PowerText").getComponent<Text>()->color, Color(1.0f));
    EXPECT_EQ(label.localScale(), Vec3(1.0f));
    EXPECT_NEAR(deltaAngle(0.0f, label.eulerAngles().z), 0.0f, 1e-3f);
}

/// The count the engine's integer tween gives, frame by frame: the label's count as it always
/// was. Its floats hold every whole number up to 2^24.
std::vector<int> integerTweenCount(int from, int to, float seconds, int frames) {
    // The clock is declared before the engine that is built on it, so it is destroyed after it.
    FrameClock clock;
    TweenEngine tweens(clock);
    int field = from;
    tweens.integer(field, nullptr, to, seconds).ease(Ease::Linear);
    std::vector<int> counted;
    for (int frame = 1; frame <= frames; ++frame) {
        // The frame number and the step are set before advance, which moves the tween on by that
        // step. No world is involved.
        clock.frame = frame;
        clock.delta = ticksPerFrame(60);
        tweens.advance();
        counted.push_back(field);
    }
    return counted;
}

/// The same count through countedPower, as the rig's label runs it.
std::vector<int> labelCount(int from, int to, float seconds, int frames) {
    FrameClock clock;
    TweenEngine tweens(clock);
    int field = from;
    // The tween runs only from 0 to 1 and countedPower turns that progress into a number, so large
    // powers never have to pass through a float.
    tweens
        .floatValue(&field, nullptr, 0.0f, 1.0f, seconds,
                    [&](float progress) { field = GunParentScript::countedPower(from, to, progress); })
        .ease(Ease::Linear);
    std::vector<int> counted;
    for (int frame = 1; frame <= frames; ++frame) {
        clock.frame = frame;
        clock.delta = ticksPerFrame(60);
        tweens.advance();
        counted.push_back(field);
    }
    return counted;
}

TEST(PowerCount, WhereFloatsHoldEveryWholeNumberItCountsAsItAlwaysHas) {
    // Forty frames outlast the 30 of a 0.5 s count, so the comparison also covers the landing and
    // the rest after it. The pair at 16777216 and its negative sits right at 2^24.
    const struct {
        int from, to;
        float seconds;
    } cases[] = {
        {5, 15, 0.5f},   {-30, 10, 0.5f}, {1415, 375, 0.5f},
        {0, -597, 0.5f},  // halves in the middle, where exact rounding would differ by one
        {0, 15, 0.5f},   {7, 8, 0.2f},    {-16777216, 16777216, 0.5f},
        {12, 12, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labelCount(c.from, c.to, c.seconds, 40), integerTweenCount(c.from, c.to, c.seconds, 40))
            << c.from << " to " << c.to;
    }
}

TEST(PowerCount, BeyondItCountsInWholeNumbersAndLandsOnThePower) {
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    // The halfway values show that halves go upwards: 16777217 / 2 = 8388608.5 gives 8388609, and
    // the middle of the full int range, -0.5, gives 0. That last span is 4294967295, too wide for
    // an int difference.
    const struct {
        int from, to;
        int halfWay;
    } cases[] = {
        {0, 16777217, 8388609},  // a float holds 16777216 and 16777218, not the power
        {5, most, 1073741826},  {most, 5, 1073741826}, {least, most, 0}, {16777217, 16777219, 16777218},
    };
    for (const auto& c : cases) {
        const std::vector<int> counted = labelCount(c.from, c.to, 0.5f, 30);
        // Index 14 is the fifteenth frame, 0.25 s into the 0.5 s count, so the progress is one
        // half.
        EXPECT_EQ(counted[14], c.halfWay) << c.from << " to " << c.to << ", frame 15 of 30";
        EXPECT_EQ(counted.back(), c.to) << c.from << " to " << c.to;
        const int low = std::min(c.from, c.to), high = std::max(c.from, c.to);
        EXPECT_TRUE(
            std::all_of(counted.begin(), counted.end(), [&](int n) { return n >= low && n <= high; }));
        // Read backwards, a falling count must be rising, so one sorted check serves both
        // directions.
        EXPECT_TRUE(c.from < c.to ? std::is_sorted(counted.begin(), counted.end())
                                  : std::is_sorted(counted.rbegin(), counted.rend()));
    }
}

TEST(PowerLabel, ShowsTheMagnitudeOfEveryPowerAnIntHolds) {
    EXPECT_EQ(GunParentScript::powerLabel(5), "5");
    EXPECT_EQ(GunParentScript::powerLabel(-30), "30");
    EXPECT_EQ(GunParentScript::powerLabel(std::numeric_limits<int>::max()), "2147483647");
    // INT_MIN has no positive counterpart in an int, so its magnitude must be formed in a wider or
    // unsigned type.
    EXPECT_EQ(GunParentScript::powerLabel(std::numeric_limits<int>::min()), "2147483648");
}

TEST(PowerLabel, CountsToTheSaturatedPowerAndStops) {
    for (const int power : {16777217, std::numeric_limits<int>::max()}) {
        Rig r;
        // Taken once the rig has settled, this is the number of sequences that run anyway, and the
        // count must bring it back to that.
        const std::size_t idle = r.g.world.sequences().runningCount();
        r.rise(power);
        // About halfway through the count the label has to lie strictly between the start power of
        // 5 and the goal, so a label that jumped straight to the end would fail.
        r.g.world.runFrames(1 + 16);
        const long long shown = std::stoll(r.label());
        EXPECT_GT(shown, 5) << power;
        EXPECT_LT(shown, power) << power;
        r.g.world.runFor(1.5);
        EXPECT_EQ(r.label(), std::to_string(power));
        EXPECT_EQ(r.rig().powerWritten, power);
        // A count that waited for a float to equal 16777217 would never finish, since a float
        // cannot hold that number.
        EXPECT_EQ(r.g.world.sequences().runningCount(), idle) << "the count to " << power << " ends";
    }
}

TEST(PowerLabel, AStartPowerOfIntMinShowsItsMagnitude) {
    GameWorld g;
    g.store().setInt("StartPower", std::numeric_limits<int>::min());
    g.load();
    g.world.runFrame();
    EXPECT_EQ(g.text("Canvas/InGame/PowerText"), "2147483648");
}

// The power is read twice: right after the key for the plain change of ten, and a second later for
// what LevelUp or LevelDown made of it. From INT_MAX - 5 there is room for only 5 more, so L stops
// at the maximum.
TEST(DevelopmentKeys, LAndKChangeThePowerByTenAndStopAtTheEndsOfTheIntRange) {
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    const struct {
        Key key;
        int before, after, settled;
    } cases[] = {
        {Key::L, 5, 15, 15},
        {Key::K, 25, 15, 15},
        {Key::L, most - 5, most, most},
        {Key::L, most, most, most},
        // Down to INT_MIN, not round to INT_MAX - 4; the re-evaluation then lifts it to 1.
        {Key::K, least + 5, least, 1},
    };
    for (const auto& c : cases) {
        Rig r;
        r.rig().currentPower = c.before;
        r.g.key(c.key);
        EXPECT_EQ(r.rig().currentPower, c.after) << c.before;
        r.g.world.runFor(1.0);
        EXPECT_EQ(r.rig().currentPower, c.settled) << c.before;
        EXPECT_EQ(r.label(), std::to_string(c.settled)) << c.before;
    }
}

TEST(PowerLabel, FlashesGreenOnARiseAndRedOnAFall) {
    Rig r;
    Text& label = *r.g.object("Canvas/InGame/PowerText").getComponent<Text>();
    r.rise(8);
    // After one frame to get going, 12 frames are 0.2 s, the moment the flash reaches its full
    // colour.
    r.g.world.runFrames(1 + 12);
    EXPECT_EQ(label.color, Color(0.0f, 1.0f, 0.0f, 1.0f));
    // This lets the green flash fade back to white, so the red one starts from rest.
    r.g.world.runFor(0.5);
    r.fall(3);
    r.g.world.runFrames(1 + 12);
    EXPECT_EQ(label.color, Color(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST(PowerLabel, WobblesSwellsAndFlashesOnItsBeat) {
    // From frame 2 after the rise: a 0.1 s tilt to 5 degrees, 0.1 s to -5, 0.1 s back; a 0.2 s
    // swell to 1.1 and 0.1 s back; a 0.2 s flash to green and 0.1 s back to white. Every leg is
    // OutQuad, which has covered 7/16 of its way a quarter through and 3/4 half-way.
    const struct {
        int frame;
        float tilt, scale, red;
    } beats[] = {
        {4, 3.75f, 1.04375f, 0.5625f},  // the tilt half-way, the swell and the flash a quarter
        {7, 5.0f, 1.075f, 0.25f},       // tilted right; swell and flash half-way
        {10, -2.5f, 1.09375f, 0.0625f}, {13, -5.0f, 1.1f, 0.0f},  // tilted left, fully swollen, green
        {16, -1.25f, 1.025f, 0.75f},                              // every leg half-way back
        {19, 0.0f, 1.0f, 1.0f},
    };
    Rig r;
    Transform& box = r.g.object("Canvas/InGame/PowerText").transform();
    const Text& label = *r.g.object("Canvas/InGame/PowerText").getComponent<Text>();
    r.rise(8);
    int frame = 0;
    for (const auto& b : beats) {
        // The table gives frames counted from the rise, so only the difference from the previous
        // beat is run.
        r.g.world.runFrames(b.frame - frame);
        frame = b.frame;
        EXPECT_NEAR(deltaAngle(0.0f, box.eulerAngles().z), b.tilt, 1e-3f) << "frame " << b.frame;
        EXPECT_NEAR(box.localScale().x, b.scale, 1e-4f) << "frame " << b.frame;
        EXPECT_NEAR(label.color.r, b.red, 1e-4f) << "frame " << b.frame;
        EXPECT_FLOAT_EQ(label.color.g, 1.0f) << "frame " << b.frame;
    }
}

TEST(YearBar, FillsInProportionToFifteenHundredYearsAndShakesBackToRest) {
    // The fill is the power divided by 1500 and is not capped: 3000 gives 2.0 in both the field
    // and the image.
    const struct {
        int power;
        float amount, fill;
    } cases[] = {{750, 0.5f, 0.5f}, {3000, 2.0f, 2.0f}, {15, 0.01f, 0.01f}};
    for (const auto& c : cases) {
        Rig r;
        r.rise(c.power);
        r.g.world.runFor(0.5);
        EXPECT_FLOAT_EQ(r.rig().yearFillAmount, c.amount);
        EXPECT_FLOAT_EQ(r.g.object("Canvas/InGame/YearBar/Fill").getComponent<UiImage>()->fillAmount, c.fill);
        Transform& bar = r.g.object("Canvas/InGame/YearBar").transform();
        // The bar rests at scale 1.5 and not at 1, so the shake has to return to that.
        EXPECT_EQ(bar.localScale(), Vec3(1.5f));
        EXPECT_NEAR(deltaAngle(0.0f, bar.localEulerAngles().z), 0.0f, 1e-3f);
    }
}

TEST(GunModels, StrikeAnimationEventEndsTheStrike) {
    log::Capture logs;
    Rig r;
    // The flag is set by hand in place of a real strike, and the event method on the model's
    // component then has to reach the rig to clear it.
    r.rig().animationPlaying = true;
    r.g.object("Player/Club").getComponent<SingleGun>()->animatonPlayingBool();
    EXPECT_FALSE(r.rig().animationPlaying);
    EXPECT_EQ(logs.count("AnimEvent"), 1);
}

TEST(Notice, PopsOnALevelUpOnlyWhileAtFullScale) {
    Rig r;
    Transform& notice = r.g.object("Canvas/Notice").transform();
    // Going from Stone to Club is a change of model, which sends the notice up and shrinks it to
    // nothing within a second.
    r.rise(15);
    r.g.world.runFor(0.4);
    EXPECT_GT(notice.localPosition().y, 0.0f) << "the notice flew up";
    r.g.world.runFor(0.6);
    EXPECT_EQ(notice.localScale(), Vec3(0.0f));

    // The place where the notice ended serves as the reference. The next rise also changes the
    // model, so only the scale of zero can keep the notice still.
    const Vec3 rested = notice.localPosition();
    r.rise(25);
    r.g.world.runFor(0.5);
    EXPECT_EQ(notice.localPosition(), rested) << "a hidden notice stays hidden";
    r.fall(12);
    r.g.world.runFor(0.5);
    EXPECT_EQ(notice.localPosition(), rested);
}

}  // namespace
}  // namespace ys
