/*
 * Checks that the object pooler lends its copies in a fixed rotation without allocating, and that
 * faulty or absent pools are reported. Each pooler test builds a Pools, which loads a world and
 * runs one frame, then compares the order read from queue() with the objects SpawnFromPool() hands
 * back. Tests that need other pools replace the pooler's list and call beforeFirstFrame() again to
 * fill from it. The last two tests pass scene files to AssetCheck and search the errors it
 * returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/ObjectPooler.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetCheck.h"
#include "platform/scene/SceneManager.h"
#include "support/CountingNew.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

/// The Run fixture's pooler: bullets in pools of 3, sparks and effects in pools of 2.
struct Pools {
    GameWorld g;
    Pools() {
        g.load();
        g.world.runFrame();
    }
    ObjectPooler& pooler() { return *ObjectPooler::instance; }
    SceneObject* spawn(const char* name, Vec3 at = Vec3(0.0f)) {
        // The quaternion's first component is w, so this is the identity rotation.
        return pooler().SpawnFromPool(name, at, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
};

TEST(ObjectPooler, FillsEveryPoolBeforeTheFirstFrameWithInactiveCopiesUnderItself) {
    Pools p;
    const std::vector<SceneObject*> bullets = p.pooler().queue("PistolBullet");
    ASSERT_EQ(bullets.size(), 3u);
    for (SceneObject* b : bullets) {
        EXPECT_FALSE(b->activeSelf());
        EXPECT_EQ(b->parent(), &p.pooler().object());
    }
    EXPECT_EQ(p.pooler().queue("UpgradeEffect").size(), 2u);
}

TEST(ObjectPooler, LendsInStrictRotationPlacedActiveAndAtTheRoot) {
    Pools p;
    // Copied before the first request: each loan moves the front object to the back of the queue,
    // and the test needs the starting order.
    const std::vector<SceneObject*> order = p.pooler().queue("PistolBullet");
    const Quat turned = quatFromEuler(Vec3(0.0f, 90.0f, 0.0f));
    // Seven requests go round the pool of three twice and start a third round: requests 0, 3 and 6
    // all get order[0], though nothing was given back.
    for (int request = 0; request < 7; ++request) {
        const Vec3 at(static_cast<float>(request), 1.0f, 2.0f);
        SceneObject* lent = p.pooler().SpawnFromPool("PistolBullet", at, turned);
        EXPECT_EQ(lent, order[static_cast<std::size_t>(request % 3)]) << "request " << request;
        EXPECT_TRUE(lent->activeSelf());
        EXPECT_EQ(lent->parent(), nullptr);
        EXPECT_EQ(lent->transform().position(), at);
        // Compares the quaternions component by component with slack for rounding, so the same
        // turn with every sign flipped would fail.
        EXPECT_LT(glm::length(lent->transform().rotation() - turned), 1e-5f);
    }
}

TEST(ObjectPooler, APoolOfOneLendsTheSameObjectWhereverItIsAndReactivatesIt) {
    Pools p;
    p.pooler().pools = {{"Single", p.pooler().pools[0].prefab, 1}};
    // The first frame has already run, so the new list takes effect only through this call.
    p.pooler().beforeFirstFrame();
    SceneObject* first = p.spawn("Single", Vec3(1.0f));
    first->setActive(false);  // as a bullet does when it hits
    SceneObject* second = p.spawn("Single", Vec3(2.0f));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(second->transform().position(), Vec3(2.0f));
}

TEST(ObjectPooler, PoolsDoNotDisturbEachOthersOrder) {
    Pools p;
    const auto bullets = p.pooler().queue("PistolBullet");
    const auto sparks = p.pooler().queue("PistolSpark");
    EXPECT_EQ(p.spawn("PistolBullet"), bullets[0]);
    EXPECT_EQ(p.spawn("PistolSpark"), sparks[0]);
    // Read before the spawn below, which moves this object off the front.
    SceneObject* rifle = p.pooler().queue("RifleBullet").front();
    EXPECT_EQ(p.spawn("RifleBullet"), rifle);
    EXPECT_EQ(p.spawn("PistolSpark"), sparks[1]);
    EXPECT_EQ(p.spawn("PistolBullet"), bullets[1]);
}

TEST(ObjectPooler, RequestsAllocateNothing) {
    Pools p;
    // Six requests lend each of the three bullets twice, which keeps the first loan's change of
    // parent out of the count.
    for (int i = 0; i < 6; ++i) p.spawn("PistolBullet");  // every copy has left the pooler once
    const long allocations = test::allocationsDuring([&] {
        for (int i = 0; i < 300; ++i) p.spawn("PistolBullet", Vec3(static_cast<float>(i)));
    });
    EXPECT_EQ(allocations, 0);
}

TEST(ObjectPooler, AnUnknownNameIsLoggedOnceAndLendsNothing) {
    // Declared before the world so that lines logged while it loads are captured too.
    log::Capture logs;
    Pools p;
    EXPECT_EQ(p.spawn("Rocket"), nullptr);
    EXPECT_EQ(p.spawn("Rocket"), nullptr);
    EXPECT_EQ(logs.countContaining("no pool named \"Rocket\""), 1);
}

TEST(ObjectPooler, BrokenPoolEntriesAreLeftOutWithALogLine) {
    log::Capture logs;
    Pools p;
    const TemplateRef bullet = p.pooler().pools[0].prefab;
    // The sizes 2 and 3 differ so that the queue's length shows which "A" was kept.
    p.pooler().pools = {{"A", bullet, 2}, {"A", bullet, 3}, {"Empty", bullet, 0}, {"NoPrefab", {}, 2}};
    p.pooler().beforeFirstFrame();
    EXPECT_EQ(p.pooler().queue("A").size(), 2u) << "the first of two pools with one name is kept";
    EXPECT_FALSE(p.pooler().hasPool("Empty"));
    EXPECT_FALSE(p.pooler().hasPool("NoPrefab"));
    EXPECT_EQ(logs.countContaining("two pools are named \"A\""), 1);
    EXPECT_EQ(logs.countContaining("\"Empty\" has no objects"), 1);
    EXPECT_EQ(logs.countContaining("\"NoPrefab\" has no prefab"), 1);
    EXPECT_EQ(p.spawn("Empty"), nullptr);
}

TEST(ObjectPoolerCheck, ReportsPoolsTheSceneNeedsButLacks) {
    GameWorld g;
    const auto errors = AssetCheck(g.world).check(std::filesystem::path(YEARSHOT_FIXTURES) / "game" /
                                                  "broken" / "MissingPools.json");
    // Matches any part of an error, so the text around a fragment may change freely.
    const auto has = [&](std::string_view fragment) {
        for (const std::string& e : errors)
            if (e.find(fragment) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Pooler: two pools are named \"Spark\"")) << ::testing::PrintToString(errors);
    EXPECT_TRUE(has("Pooler: pool \"Nothing\" has no objects"));
    EXPECT_TRUE(has("Pooler: no pool named \"LaserHitPink\""));
    EXPECT_TRUE(has("Player/Rifle: no pool named \"RifleBullet\" for this gun's shots"));
    EXPECT_FALSE(has("Player/Stone")) << "close-range models fire nothing";
    // A duplicated name still counts as present, so it brings only the duplicate error.
    EXPECT_FALSE(has("no pool named \"Spark\""));
}

TEST(ObjectPoolerCheck, TheFixtureLevelsPassTheCheck) {
    GameWorld g;
    for (const char* scene : {"Run", "Doors"}) {
        const auto errors = AssetCheck(g.world).check(std::filesystem::path(YEARSHOT_FIXTURES) / "game" /
                                                      "scenes" / (std::string(scene) + ".json"));
        EXPECT_TRUE(errors.empty()) << scene << ": " << ::testing::PrintToString(errors);
    }
}

}  // namespace
}  // namespace ys
