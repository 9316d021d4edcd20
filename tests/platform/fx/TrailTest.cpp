#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>

#include "platform/fx/Trail.h"
#include "platform/world/World.h"

namespace ys {
namespace {

struct Moving {
    explicit Moving(World& world) {
        object = &world.createObject("Bullet");
        trail = &object->addComponent<Trail>();
        trail->time = 0.5f;
        trail->minVertexDistance = 0.1f;
        trail->startWidth = 1.0f;
        trail->endWidth = 0.0f;
    }
    /// Runs frames, moving the object `step` along x before each.
    void run(World& world, int frames, float step) {
        for (int i = 0; i < frames; ++i) {
            object->transform().setPosition(object->transform().position() + Vec3(step, 0, 0));
            world.runFrame();
        }
    }
    SceneObject* object;
    Trail* trail;
};

TEST(Trail, KeepsOnlyThePointsOfItsTimeWindow) {
    World world;
    Moving bullet(world);
    bullet.run(world, 60, 1.0f);
    const auto points = bullet.trail->points();
    // A point recorded 0.5 s ago has lived out its time: 30 frames remain, ages 0 to 29 frames.
    ASSERT_EQ(points.size(), 30u);
    EXPECT_NEAR(points.front().age, 29.0f / 60.0f, 1e-5f);
    EXPECT_EQ(points.back().age, 0.0f);
    EXPECT_EQ(points.back().position, Vec3(60, 0, 0));
    EXPECT_EQ(points.front().position, Vec3(31, 0, 0));
    EXPECT_EQ(points.back().width, 1.0f);
    EXPECT_NEAR(points[15].width, 1.0f - points[15].age / 0.5f, 1e-5f);
}

TEST(Trail, RecordsAPointOnlyOnceTheObjectHasMovedFarEnough) {
    struct Case {
        float step;
        int frames;
        std::size_t points;
    };
    // Steps exact in binary, so "far enough" is not decided by rounding.
    for (const Case& c : {Case{0.25f, 20, 10}, Case{0.0f, 20, 1}, Case{0.5f, 20, 20}}) {
        World world;
        Moving bullet(world);
        bullet.trail->time = 5.0f;
        bullet.trail->minVertexDistance = 0.5f;
        bullet.run(world, c.frames, c.step);
        EXPECT_EQ(bullet.trail->points().size(), c.points) << c.step;
    }
}

TEST(Trail, ClearStartsAFreshTrailWhereTheObjectNowIs) {
    World world;
    Moving bullet(world);
    bullet.run(world, 10, 1.0f);
    bullet.trail->clear();
    EXPECT_TRUE(bullet.trail->points().empty());
    bullet.object->transform().setPosition(Vec3(-50, 0, 0));  // reused from a pool elsewhere
    world.runFrame();
    ASSERT_EQ(bullet.trail->points().size(), 1u);
    EXPECT_EQ(bullet.trail->points()[0].position, Vec3(-50, 0, 0));
}

TEST(Trail, FullStorageDropsTheOldestPoint) {
    World world;
    Moving bullet(world);
    bullet.trail->maxPoints = 4;
    bullet.run(world, 10, 1.0f);
    ASSERT_EQ(bullet.trail->points().size(), 4u);
    EXPECT_EQ(bullet.trail->points().front().position, Vec3(7, 0, 0));
}

TEST(Trail, FullStorageKeepsTheNewestPointsOldestFirstFrameAfterFrame) {
    // Long enough to fill and refill the storage several times, with points ageing out too.
    World world;
    Moving bullet(world);
    bullet.trail->maxPoints = 4;
    bullet.trail->time = 3.5f / 60.0f;
    for (int frame = 1; frame <= 25; ++frame) {
        bullet.run(world, 1, 1.0f);
        const auto points = bullet.trail->points();
        // The time window keeps the points of the last 4 frames, as does the storage.
        const int kept = std::min(frame, 4);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(kept)) << "frame " << frame;
        for (int i = 0; i < kept; ++i)
            EXPECT_EQ(points[static_cast<std::size_t>(i)].position,
                      Vec3(static_cast<float>(frame - kept + 1 + i), 0, 0))
                << "frame " << frame << ", point " << i;
    }
    bullet.trail->maxPoints = 2;
    bullet.run(world, 1, 1.0f);
    ASSERT_EQ(bullet.trail->points().size(), 2u);
    EXPECT_EQ(bullet.trail->points().front().position, Vec3(25, 0, 0));
    EXPECT_EQ(bullet.trail->points().back().position, Vec3(26, 0, 0));
}

TEST(Trail, NotEmittingRecordsNothingNewAndOldPointsAgeOut) {
    World world;
    Moving bullet(world);
    bullet.run(world, 10, 1.0f);
    bullet.trail->emitting = false;
    bullet.run(world, 20, 1.0f);
    EXPECT_EQ(bullet.trail->points().size(), 10u);
    bullet.run(world, 30, 1.0f);
    EXPECT_TRUE(bullet.trail->points().empty());
}

bool sameTrailPoints(std::span<const TrailPoint> a, std::span<const TrailPoint> b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

TEST(Trail, PointsFadeAsAFreshWorkingOutGivesThemFrameByFrame) {
    // Three trails on one path. The second one's end width swaps between 0 and -0 before every
    // frame: the same widths, but never the same fields twice, so it works every point out
    // afresh. The third has a changed field from the start, so once the first has it too the
    // two fade alike.
    struct Case {
        const char* what;
        std::function<void(Moving&)> change;
        /// How far the trails move each frame.
        float step;
        /// The change is to how points fade, not to which there are.
        bool fading;
    };
    const Case cases[] = {
        {"steady", [](Moving&) {}, 0.3f, true},
        {"narrower", [](Moving& m) { m.trail->startWidth = 0.5f; }, 0.3f, true},
        {"another end colour", [](Moving& m) { m.trail->endColor = Color(0, 0, 1, 0.5f); }, 0.3f, true},
        {"shorter", [](Moving& m) { m.trail->time = 0.07f; }, 0.3f, false},
        {"standing still", [](Moving&) {}, 0.0f, true},
        {"creeping", [](Moving&) {}, 0.03f, true},
        {"cleared", [](Moving& m) { m.trail->clear(); }, 0.3f, false},
        {"less storage", [](Moving& m) { m.trail->maxPoints = 3; }, 0.3f, false},
        {"not emitting", [](Moving& m) { m.trail->emitting = false; }, 0.3f, false},
    };
    for (const Case& c : cases) {
        World world;
        Moving kept(world);
        Moving fresh(world);
        Moving changed(world);
        for (Moving* m : {&kept, &fresh, &changed}) {
            m->trail->time = 0.12f;
            m->trail->minVertexDistance = 0.05f;
            m->trail->startColor = Color(1.0f, 0.9f, 0.4f, 0.9f);
            m->trail->endColor = Color(1.0f, 0.5f, 0.2f, 0.0f);
        }
        if (c.fading) c.change(changed);
        constexpr int kChangeFrame = 12;
        for (int frame = 0; frame < 30; ++frame) {
            if (frame == kChangeFrame) {
                c.change(kept);
                c.change(fresh);
            }
            fresh.trail->endWidth = frame % 2 == 0 ? -0.0f : 0.0f;
            for (Moving* m : {&kept, &fresh, &changed})
                m->object->transform().setPosition(m->object->transform().position() + Vec3(c.step, 0, 0));
            world.runFrame();
            EXPECT_TRUE(sameTrailPoints(kept.trail->points(), fresh.trail->points()))
                << c.what << ", frame " << frame;
            if (c.fading && frame >= kChangeFrame) {
                EXPECT_TRUE(sameTrailPoints(kept.trail->points(), changed.trail->points()))
                    << c.what << " from the start, frame " << frame;
            }
        }
    }
}

}  // namespace
}  // namespace ys
