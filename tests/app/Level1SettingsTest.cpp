/*
 * Plays the shipped Level1 through taps on its own buttons to check the settings panel and the two
 * values behind it, haptics and reduced motion. Level1Start stands for one start of the game: it
 * loads the level, finds objects by path and taps them where they lie on the screen. The temporary
 * directory stands for the player's data, so two starts on one directory show what is remembered.
 * Tests that prepare the store do so before building a Level1Start on it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "level/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/Store.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Device.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/World.h"
#include "support/TempDir.h"

namespace ys::app {
namespace {

// kSettings and kCard end in a slash so that a child's name can be appended; kPanel has none
// because it is also looked up itself. Each constant uses the one above it, so their order
// matters.
const std::string kSettings = "Canvas/StartScreen/Settings/";
const std::string kPanel = kSettings + "Panel";
const std::string kCard = kPanel + "/Card/";

/// The shipped Level1 on a 1080 x 1920 screen with its store in `dataDir`, settled on its start
/// screen and tapped as a finger would: at the middle of what a button covers on the screen.
struct Level1Start {
    // An empty script means the test taps by itself, after 0.7 s for the start screen to settle.
    // With a script no time passes here, so the caller runs the world from the script's beginning.
    explicit Level1Start(const std::filesystem::path& dataDir, const std::string& script = "")
        : app(options(dataDir), Reproducible::Yes), world(*app.world) {
        // The same 1080 x 1920 is given to the script reader and to screenCorners; all three must
        // agree or taps land beside their targets.
        Device::of(world).setScreenSize(1080, 1920);
        input = &InputSystem::of(world).addSource<ScriptedInput>();
        if (!script.empty()) {
            std::ifstream file(std::string(YEARSHOT_FIXTURES) + "/cli/" + script);
            std::ostringstream text;
            text << file.rdbuf();
            std::vector<std::string> errors;
            // EXPECT because a constructor cannot contain ASSERT, which returns a value-less
            // result from its function.
            EXPECT_TRUE(input->readJsonLines(text.str(), script, Vec2(1080.0f, 1920.0f), errors));
        }
        EXPECT_TRUE(world.scenes().loadScene("Level1"));
        if (script.empty()) world.runFor(0.7);
    }
    static CommonOptions options(const std::filesystem::path& dataDir) {
        CommonOptions o;
        o.assets = YEARSHOT_SOURCE_DIR "/assets";
        o.dataDir = dataDir.string();
        return o;
    }

    // Splits at the first slash: Canvas/StartScreen/Settings/Panel is the root Canvas and the
    // child path StartScreen/Settings/Panel. A path needs both parts. Hidden objects are found
    // too, which lets shown() ask about a closed panel. A missing one fails the test and throws,
    // as there is no object to return a reference to.
    SceneObject& object(const std::string& path) const {
        const auto slash = path.find('/');
        for (const auto& root : world.roots())
            if (root->name() == path.substr(0, slash))
                if (SceneObject* found = root->findChild(path.substr(slash + 1))) return *found;
        ADD_FAILURE() << "Level1 has no " << path;
        throw std::runtime_error("Level1 has no " + path);
    }
    // False also when the object itself is on but a parent is hidden.
    [[nodiscard]] bool shown(const std::string& path) const { return object(path).activeInHierarchy(); }

    void tapAt(Vec2 pixel) {
        // The tap is only queued for the next frame; the three frames play it and let its effect
        // show before the caller looks.
        input->tap(When::nextFrame(), pixel);
        world.runFrames(3);
    }
    void tap(const std::string& path) {
        const auto corners = UiSystem::of(world).screenCorners(world, object(path), Vec2(1080.0f, 1920.0f));
        ASSERT_TRUE(corners.has_value()) << path << " is not on the screen";
        // Corners 0 and 2 lie opposite each other, so their mean is the middle: (100, 200) and
        // (300, 400) give (200, 300).
        tapAt(((*corners)[0] + (*corners)[2]) * 0.5f);
    }
    [[nodiscard]] bool started() const { return GameManager::instance->started; }
    [[nodiscard]] Store& store() const { return world.store(); }

    // Must stay above world, which the constructor binds to *app.world; members are initialised in
    // declaration order.
    AppContext app;
    World& world;
    ScriptedInput* input = nullptr;
};

TEST(Level1Settings, NoTapOnTheGearOrThePanelStartsTheRunAndTapToPlayStillDoes) {
    ys::test::TempDir dir;
    Level1Start level(dir.path());
    ASSERT_FALSE(level.shown(kPanel));

    level.tap(kSettings + "Gear");
    EXPECT_TRUE(level.shown(kPanel));
    // Between the switches, on the card itself: the card keeps the tap.
    level.tap(kCard + "Header");
    EXPECT_TRUE(level.shown(kPanel));
    // Above the card, on the shade: the panel closes, as it does by its button.
    level.tapAt({540.0f, 300.0f});
    EXPECT_FALSE(level.shown(kPanel));
    level.tap(kSettings + "Gear");
    level.tap(kCard + "Close");
    EXPECT_FALSE(level.shown(kPanel));
    EXPECT_FALSE(level.started()) << "the settings never start the run";
    EXPECT_TRUE(level.shown("Canvas/StartScreen"));

    // The middle of the screen. The panel has to be closed by now, or it would take this tap.
    level.tapAt({540.0f, 960.0f});
    EXPECT_TRUE(level.started()) << "a tap on the start screen beside the gear plays";
}

TEST(Level1Settings, TheSwitchesFlipTheStoredValuesAndTheNextStartShowsThem) {
    ys::test::TempDir dir;
    {
        // The block ends this start, and its store with it, before the second start opens the same
        // directory.
        Level1Start level(dir.path());
        level.tap(kSettings + "Gear");
        EXPECT_TRUE(level.shown(kCard + "Haptics/Switch/On"));
        EXPECT_TRUE(level.shown(kCard + "ReducedMotion/Switch/Off"));

        level.tap(kCard + "Haptics/Switch");
        // The fallback of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(level.store().getInt(kHapticsKey, -1), 0);
        // On and Off are separate objects, so both are checked: exactly one may show.
        EXPECT_TRUE(level.shown(kCard + "Haptics/Switch/Off"));
        EXPECT_FALSE(level.shown(kCard + "Haptics/Switch/On"));

        level.tap(kCard + "ReducedMotion/Switch");
        EXPECT_EQ(level.store().getInt(kReducedMotionKey, -1), 1);
        EXPECT_TRUE(level.shown(kCard + "ReducedMotion/Switch/On"));
        EXPECT_FALSE(level.shown(kCard + "ReducedMotion/Switch/Off"));
        EXPECT_FALSE(level.started());
    }
    Level1Start again(dir.path());
    EXPECT_FALSE(hapticsOn(again.store()));
    EXPECT_TRUE(reducedMotion(again.store()));
    again.tap(kSettings + "Gear");
    EXPECT_TRUE(again.shown(kCard + "Haptics/Switch/Off"));
    EXPECT_TRUE(again.shown(kCard + "ReducedMotion/Switch/On"));

    again.tap(kCard + "Haptics/Switch");
    EXPECT_EQ(again.store().getInt(kHapticsKey, -1), 1) << "and back on";
}

TEST(Level1Settings, ADamagedStoredValueShowsTheDefaultAndTheSwitchWritesAFreshOne) {
    ys::test::TempDir dir;
    {
        const auto store = Store::open(dir / "store.db");
        // Two kinds of damage: text where a number belongs, and a number that is neither 0 nor 1.
        store->setString(kHapticsKey, "off");
        store->setInt(kReducedMotionKey, 5);
    }
    Level1Start level(dir.path());
    level.tap(kSettings + "Gear");
    EXPECT_TRUE(level.shown(kCard + "Haptics/Switch/On"));
    EXPECT_TRUE(level.shown(kCard + "ReducedMotion/Switch/Off"));
    // The flip starts from the default on display, off, and not from the stored 5, so 1 is
    // written.
    level.tap(kCard + "ReducedMotion/Switch");
    EXPECT_EQ(level.store().getInt(kReducedMotionKey, -1), 1);
}

TEST(Level1Settings, WithHapticsOffLevel1PlaysWithoutATapOfEitherKind) {
    // The run with haptics on proves that this script does cause taps of both kinds; without it
    // the zero of the second run would mean nothing.
    for (const bool on : {true, false}) {
        ys::test::TempDir dir;
        // Written before the level starts, through a store handle that lasts for this statement
        // only.
        setHapticsOn(*Store::open(dir / "store.db"), on);
        // To the finish line: switches, cuts, contacts, and shots of the small guns (light taps)
        // and of the big ones (medium).
        Level1Start level(dir.path(), "level1_good_gates.jsonl");
        level.world.runFor(25.0);
        const int light = level.app.haptics->count(HapticKind::Light);
        const int medium = level.app.haptics->count(HapticKind::Medium);
        if (on) {
            EXPECT_GT(light, 0);
            EXPECT_GT(medium, 0);
        } else {
            EXPECT_EQ(light + medium, 0);
            // Nothing may be recorded for the haptics service either, beyond the two counts being
            // 0.
            EXPECT_TRUE(level.world.outbox().byService("haptics").empty());
        }
    }
}

}  // namespace
}  // namespace ys::app
