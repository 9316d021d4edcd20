/*
 * Starts the game from its real assets and follows the boot scene to the level it opens.
 * ShippedStart fills the store if asked, loads the first scene and runs frames until another takes
 * over. The tests cover a first start, a stored level that exists and a stored name that is not in
 * the build list.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/AppContext.h"
#include "platform/core/Log.h"
#include "platform/data/Store.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiImage.h"
#include "platform/world/World.h"

namespace ys::app {
namespace {

/// The shipped game started as `yearshot play` starts it: the first scene of the build list.
struct ShippedStart {
    explicit ShippedStart(const std::string& stored = "")
        : app(options(), Reproducible::Yes), world(*app.world) {
        // The stored level goes in before the scene loads, with the same two keys a first start
        // leaves behind.
        if (!stored.empty()) {
            world.store().setInt("firstLoad", 1);
            world.store().setString("yuklenenLevel", stored);
        }
        EXPECT_TRUE(world.scenes().loadScene(0));
    }
    static CommonOptions options() {
        CommonOptions o;
        o.assets = YEARSHOT_SOURCE_DIR "/assets";
        return o;
    }
    /// Frames until the boot scene is gone (two seconds at most); the scene that replaced it.
    std::string booted() {
        // The frame limit turns a boot that never finishes into a failed comparison with "Giris"
        // instead of a hang.
        for (int i = 0; i < 120 && world.scenes().activeSceneName() == "Giris"; ++i) world.runFrame();
        return world.scenes().activeSceneName();
    }

    // Declared before `world`, which is bound to the world it owns: members are initialised in
    // this order.
    AppContext app;
    World& world;
};

TEST(BootScene, TheShippedGameOpensOnTheLoadingScreenAndAFirstStartLandsInLevel1) {
    ShippedStart start;
    ASSERT_EQ(start.world.scenes().activeSceneName(), "Giris");
    start.world.runFrames(3);
    ASSERT_EQ(start.world.scenes().activeSceneName(), "Giris") << "the level loads in the background";
    SceneObject* fill = nullptr;
    for (const auto& root : start.world.roots())
        if (root->name() == "Canvas") fill = root->findChild("Loading/Track/Fill");
    ASSERT_NE(fill, nullptr);
    // Strictly between 0 and 1 after three frames, so the bar must show progress while the level
    // is still loading.
    const float mid = fill->getComponent<UiImage>()->fillAmount;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);

    EXPECT_EQ(start.booted(), "Level1");
    EXPECT_EQ(start.world.store().getInt("firstLoad"), 1);
    EXPECT_EQ(start.world.store().getString("yuklenenLevel"), "Level1");
}

TEST(BootScene, ALaterStartOpensTheStoredLevelAndAStaleNameFallsBackToLevel1) {
    const log::Capture log;
    EXPECT_EQ(ShippedStart("Showcase").booted(), "Showcase");
    // One capture spans both starts, so this zero makes the later count of 1 belong to the stale
    // name alone.
    EXPECT_EQ(log.countContaining("no scene of the build list"), 0);
    EXPECT_EQ(ShippedStart("Level21").booted(), "Level1");
    EXPECT_EQ(log.countContaining("\"Level21\" is no scene of the build list"), 1);
}

}  // namespace
}  // namespace ys::app
