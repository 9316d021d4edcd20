/*
 * Steps the pop-up notice frame by frame and checks its flight, tilt, scale and picture. Notice
 * loads the fixture level, and open() hands the notice's sequence to the level controller, which
 * runs it. The frame counts assume 60 frames a second and one frame of waiting before the tweens
 * move, so shifting either breaks the half-way values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "services/Notification.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

/// The fixture level's notice (pictures Great 40 x 20, Wow 60 x 30, Never 80 x 40), with the
/// level controller as the owner of its runs.
struct Notice {
    GameWorld g;
    Notice() { g.load(); }
    Notification& notice() { return *Notification::instance; }
    Transform& box() { return notice().transform(); }
    // Pass the handle of an earlier run to have it stopped first; the default handle stops
    // nothing.
    SequenceHandle open(SequenceHandle previous = {}) {
        return g.level().restartSequence(previous, notice().openNot());
    }
};

TEST(Notice, PopsToARandomPlaceAndTiltThenShrinksAway) {
    Notice n;
    n.open();
    n.g.world.runFrame();
    EXPECT_EQ(n.box().localPosition(), Vec3(0.0f, -300.0f, 0.0f));
    EXPECT_EQ(n.box().localRotation(), Quat(1.0f, 0.0f, 0.0f, 0.0f));

    // Half-way through the 0.2 s flight (it moves from frame 2): three quarters of the way.
    n.g.world.runFrames(6);
    const Vec3 halfWay = n.box().localPosition();
    const float halfTilt = deltaAngle(0.0f, n.box().localEulerAngles().x);

    n.g.world.runFrames(12);  // 0.3 s after the start
    const Vec3 p = n.box().localPosition();
    EXPECT_GE(p.y, 400.0f);
    EXPECT_LE(p.y, 799.0f);
    EXPECT_GE(p.x, -400.0f);
    EXPECT_LE(p.x, 399.0f);
    EXPECT_EQ(p.x, std::floor(p.x)) << "whole numbers";
    // Euler angles may come back as 0 to 360, so deltaAngle turns them into a signed tilt: 330
    // becomes -30.
    const float tilt = deltaAngle(0.0f, n.box().localEulerAngles().x);
    EXPECT_GE(tilt, -35.0f - 1e-3f);
    EXPECT_LE(tilt, 34.0f + 1e-3f);
    EXPECT_EQ(n.box().localScale(), Vec3(1.0f));
    // The flight eases out: at half time it has covered 1 - 0.5 * 0.5 = 0.75 of the way, with the
    // height measured from -300.
    EXPECT_NEAR(halfWay.x, 0.75f * p.x, 1e-2f);
    EXPECT_NEAR(halfWay.y, -300.0f + 0.75f * (p.y + 300.0f), 1e-2f);
    EXPECT_NEAR(halfTilt, 0.75f * tilt, 1e-3f);

    n.g.world.runFor(0.4);
    EXPECT_EQ(n.box().localScale(), Vec3(0.0f));
    EXPECT_EQ(n.box().localPosition(), p) << "it shrinks where it landed";
}

TEST(Notice, GrowsFromNothingInThreeTenthsOfASecondAndShrinksInTwo) {
    Notice n;
    n.open();
    // Plays one run to its end so that the next one starts from scale 0, which makes the growth
    // visible.
    n.g.world.runFor(1.0);
    ASSERT_EQ(n.box().localScale(), Vec3(0.0f)) << "a whole pop-up ends shrunk away";

    n.open();
    n.g.world.runFrames(10);  // the first frame's wait, then half of 0.3 s
    EXPECT_NEAR(n.box().localScale().x, 0.75f, 1e-4f);
    n.g.world.runFrames(9);
    EXPECT_EQ(n.box().localScale(), Vec3(1.0f));
    // The shrink starts 0.5 s after the first frame, in frame 31, and moves from frame 32.
    n.g.world.runFrames(12 + 6);
    // After 1 + 18 + 18 = 37 frames, six of the shrink's twelve frames have passed, so 1 - 0.75 =
    // 0.25 is left.
    EXPECT_NEAR(n.box().localScale().x, 0.25f, 1e-4f);
    n.g.world.runFrames(6);
    EXPECT_EQ(n.box().localScale(), Vec3(0.0f));
}

TEST(Notice, ShowsOnlyPicturesBeforeTheLastAtTheirNativeSize) {
    Notice n;
    std::set<std::string> shown;
    // The choice is random, so the run is repeated until missing one of the two pictures is very
    // unlikely.
    for (int run = 0; run < 30; ++run) {
        n.open();
        n.g.world.runFrames(2);
        const auto* image = n.notice().object().getComponent<UiImage>();
        shown.insert(image->picture.name);
        const Vec2 size = n.notice().object().getComponent<UiRect>()->size();
        EXPECT_EQ(size, image->picture.name == "notice/Great" ? Vec2(40, 20) : Vec2(60, 30))
            << image->picture.name;
    }
    EXPECT_EQ(shown, (std::set<std::string>{"notice/Great", "notice/Wow"}));
}

TEST(Notice, ASinglePictureIsAlwaysShown) {
    Notice n;
    // The rule of leaving out the last picture would leave nothing to choose from a list of one,
    // so this case is an exception.
    n.notice().nots = {PictureRef{"notice/Never"}};
    n.open();
    n.g.world.runFrames(2);
    EXPECT_EQ(n.notice().object().getComponent<UiImage>()->picture.name, "notice/Never");
}

TEST(Notice, ARestartDuringAPopUpStartsOverFromBelow) {
    Notice n;
    SequenceHandle run = n.open();
    // Frame 24: the flight is over, but the shrink of frame 31 has not begun.
    n.g.world.runFor(0.4);
    ASSERT_GT(std::fabs(deltaAngle(0.0f, n.box().localEulerAngles().x)), 1.0f) << "the first run tilted it";
    run = n.open(run);
    n.g.world.runFrame();
    EXPECT_EQ(n.box().localPosition(), Vec3(0.0f, -300.0f, 0.0f));
    EXPECT_NEAR(deltaAngle(0.0f, n.box().localEulerAngles().x), 0.0f, 1e-4f) << "upright again";
    n.g.world.runFor(0.3);
    // This is frame 43 counted from the first run, where its shrink would have reached 0.
    EXPECT_EQ(n.box().localScale(), Vec3(1.0f)) << "the first run's shrink was cancelled";
    n.g.world.runFor(0.5);
    EXPECT_EQ(n.box().localScale(), Vec3(0.0f));
}

}  // namespace
}  // namespace ys
