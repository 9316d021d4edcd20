#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "boot/GunLoadingSprites.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

/// Runs frames until the boot scene has been replaced; the name of the scene that replaced it.
std::string bootInto(GameWorld& g, int limit = 400) {
    for (int i = 0; i < limit && g.world.scenes().activeSceneName() == "Boot"; ++i) g.world.runFrame();
    return g.world.scenes().activeSceneName();
}

struct BootCase {
    const char* what;
    std::optional<int> firstLoad;
    std::optional<std::string> stored;
    const char* opens;
    const char* storedAfter;
    /// Lines that say the stored name was not usable.
    int fallbackLines;
};

TEST(Giris, OpensTheStoredLevelAndTheFirstLevelOnAFirstStartOrAnUnknownName) {
    const std::vector<BootCase> cases = {
        {"empty store: the first start", std::nullopt, std::nullopt, "Level1", "Level1", 0},
        {"a later start with a stored level", 1, "Run", "Run", "Run", 0},
        {"a first start ignores a stored name", 0, "Run", "Level1", "Level1", 0},
        {"a stored name outside the build list", 1, "Level99", "Level1", "Level99", 1},
        {"a later start with no stored name", 1, std::nullopt, "Level1", "", 1},
    };
    for (const BootCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameWorld g;
        if (c.firstLoad) g.store().setInt("firstLoad", *c.firstLoad);
        if (c.stored) g.store().setString("yuklenenLevel", *c.stored);
        const log::Capture log;
        g.load("Boot");
        EXPECT_EQ(bootInto(g), c.opens);
        EXPECT_EQ(g.store().getInt("firstLoad"), 1);
        EXPECT_EQ(g.store().getString("yuklenenLevel"), c.storedAfter);
        EXPECT_EQ(log.countContaining("no scene of the build list"), c.fallbackLines);
    }
}

TEST(Giris, TheBarFollowsTheLoadsProgressAndIsNeverFilledByTheBootScene) {
    GameWorld g;
    g.store().setInt("firstLoad", 1);
    g.store().setString("yuklenenLevel", "Run");
    g.world.scenes().setAsyncRootsPerFrame(1);
    std::ifstream file(YEARSHOT_FIXTURES "/game/scenes/Run.json");
    const auto roots = static_cast<int>(nlohmann::json::parse(file)["objects"].size());
    ASSERT_GT(roots, 3);

    g.load("Boot");
    UiImage& bar = *g.object("Canvas/Track/Fill").getComponent<UiImage>();
    std::vector<float> fills;
    for (int i = 0; i < 400 && g.world.scenes().activeSceneName() == "Boot"; ++i) {
        g.world.runFrame();
        if (g.world.scenes().activeSceneName() == "Boot") fills.push_back(bar.fillAmount);
    }
    ASSERT_EQ(g.world.scenes().activeSceneName(), "Run");

    // Read once a frame, as each frame ends with the boot scene still live: nothing yet, parsed
    // (0.1), then one more root built per frame. The frame that reads the last step (0.9) is the
    // one whose end swaps the level in, so the bar is never set to full by the boot scene.
    std::vector<float> expected = {0.0f};
    for (int built = 0; built < roots; ++built)
        expected.push_back(0.1f + 0.8f * static_cast<float>(built) / static_cast<float>(roots));
    ASSERT_EQ(fills.size(), expected.size()) << ::testing::PrintToString(fills);
    for (std::size_t i = 0; i < fills.size(); ++i) EXPECT_NEAR(fills[i], expected[i], 1e-5f) << "frame " << i;
}

struct ListCase {
    int levelNames;
    const char* opens;
};

TEST(LoadManager, StoresAndOpensTheNameAtTheStoredNumber) {
    for (const ListCase& c : std::vector<ListCase>{{0, "Level1"}, {1, "Doors"}, {4, "Run"}, {19, "Level1"}}) {
        SCOPED_TRACE(c.levelNames);
        GameWorld g;
        g.store().setInt("LevelNames", c.levelNames);
        g.store().setString("yuklenenLevel", "Level7");
        g.load("LevelList");
        g.world.runFrames(2);
        EXPECT_EQ(g.world.scenes().activeSceneName(), c.opens);
        EXPECT_EQ(g.store().getString("yuklenenLevel"), c.opens);
    }
}

TEST(LoadManager, ANumberPastItsListKeepsTheSceneAndSaysSo) {
    GameWorld g;
    g.store().setInt("LevelNames", 20);
    g.store().setString("yuklenenLevel", "Level7");
    const log::Capture log;
    g.load("LevelList");
    g.world.runFrames(2);
    EXPECT_EQ(g.world.scenes().activeSceneName(), "LevelList");
    EXPECT_EQ(g.store().getString("yuklenenLevel"), "Level7");
    EXPECT_EQ(log.countContaining("no level name at LevelNames 20"), 1);
}

/// The boot fixture's spinning picture, with the loader switched off so that the boot scene
/// stays on screen for as many cycles as a test needs.
struct Spinner {
    Spinner() {
        g.store().setInt("firstLoad", 1);
        g.store().setString("yuklenenLevel", "Run");
        g.load("Boot");
        g.object("Giris").setActive(false);
        gun = &g.object("Canvas/Gun");
    }
    [[nodiscard]] GunLoadingSprites& sprites() const { return *gun->getComponent<GunLoadingSprites>(); }
    [[nodiscard]] std::string picture() const { return gun->getComponent<UiImage>()->picture.name; }
    [[nodiscard]] float scale() const { return gun->transform().localScale().x; }
    [[nodiscard]] Vec2 size() const { return gun->getComponent<UiRect>()->sizeDelta; }
    /// Runs to `seconds` after the scene was loaded.
    void at(double seconds) {
        while (g.world.time() - start < seconds - 1e-6) g.world.runFrame();
    }

    GameWorld g;
    SceneObject* gun = nullptr;
    double start = g.world.time();
};

TEST(GunLoadingSprites, EachPictureGrowsStaysAndShrinksInTurnStartingWithTheSecond) {
    Spinner s;
    EXPECT_EQ(s.sprites().gunInt, 0);
    EXPECT_EQ(s.scale(), 0.0f);

    struct Moment {
        double at;
        const char* picture;
        int gunInt;
        float minScale, maxScale;
    };
    // A cycle of 2.2 s: its picture is set 0.2 s in, full at 0.4 s, shrinking from 2.2 s while
    // the next cycle waits, and replaced at 2.4 s.
    const std::vector<Moment> moments = {
        {0.15, "", 0, 0.0f, 0.0f},
        {0.30, "notice/Never", 1, 0.05f, 0.95f},
        {1.00, "notice/Never", 1, 1.0f, 1.0f},
        {2.30, "notice/Never", 1, 0.05f, 0.95f},
        {2.50, "notice/Wow", 2, 0.05f, 0.95f},
        {3.00, "notice/Wow", 2, 1.0f, 1.0f},
        {4.50, "notice/Wow", 2, 0.05f, 0.95f},
        {4.70, "notice/Great", 0, 0.05f, 0.95f},
        {6.70, "notice/Great", 0, 0.05f, 0.95f},
        {6.90, "notice/Never", 1, 0.05f, 0.95f},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        s.at(m.at);
        EXPECT_EQ(s.picture(), m.picture);
        EXPECT_EQ(s.sprites().gunInt, m.gunInt);
        EXPECT_GE(s.scale(), m.minScale);
        EXPECT_LE(s.scale(), m.maxScale);
    }
}

TEST(GunLoadingSprites, TakesEachPicturesSizeAndSpinsAtItsSpeed) {
    Spinner s;
    s.at(0.3);
    EXPECT_EQ(s.size(), Vec2(80.0f, 40.0f));
    s.at(2.5);
    EXPECT_EQ(s.size(), Vec2(60.0f, 30.0f));

    const float before = s.gun->transform().localEulerAngles().z;
    s.g.world.runFor(0.5);
    float turned = s.gun->transform().localEulerAngles().z - before;
    if (turned < 0.0f) turned += 360.0f;
    EXPECT_NEAR(turned, 45.0f, 0.5f);
}

}  // namespace
}  // namespace ys
