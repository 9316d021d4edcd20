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

    n.g.world.runFor(0.3);
    const Vec3 p = n.box().localPosition();
    EXPECT_GE(p.y, 400.0f);
    EXPECT_LE(p.y, 799.0f);
    EXPECT_GE(p.x, -400.0f);
    EXPECT_LE(p.x, 399.0f);
    EXPECT_EQ(p.x, std::floor(p.x)) << "whole numbers";
    const float tilt = deltaAngle(0.0f, n.box().localEulerAngles().x);
    EXPECT_GE(tilt, -35.0f - 1e-3f);
    EXPECT_LE(tilt, 34.0f + 1e-3f);
    EXPECT_EQ(n.box().localScale(), Vec3(1.0f));

    n.g.world.runFor(0.4);
    EXPECT_EQ(n.box().localScale(), Vec3(0.0f));
    EXPECT_EQ(n.box().localPosition(), p) << "it shrinks where it landed";
}

TEST(Notice, ShowsOnlyPicturesBeforeTheLastAtTheirNativeSize) {
    Notice n;
    std::set<std::string> shown;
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
    n.notice().nots = {PictureRef{"notice/Never"}};
    n.open();
    n.g.world.runFrames(2);
    EXPECT_EQ(n.notice().object().getComponent<UiImage>()->picture.name, "notice/Never");
}

TEST(Notice, ARestartDuringAPopUpStartsOverFromBelow) {
    Notice n;
    SequenceHandle run = n.open();
    n.g.world.runFor(0.4);
    run = n.open(run);
    n.g.world.runFrame();
    EXPECT_EQ(n.box().localPosition(), Vec3(0.0f, -300.0f, 0.0f));
    n.g.world.runFor(0.3);
    EXPECT_EQ(n.box().localScale(), Vec3(1.0f)) << "the first run's shrink was cancelled";
    n.g.world.runFor(0.5);
    EXPECT_EQ(n.box().localScale(), Vec3(0.0f));
}

}  // namespace
}  // namespace ys
