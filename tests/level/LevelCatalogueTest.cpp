/*
 * Drives the level controller through a GameWorld and checks what a claim or look-up stores, logs
 * and loads. "LevelPref" counts positions from one while look-ups count from zero, so position 2
 * is entry 1. Claims walk the catalogue in order up to the last position, then set
 * "AllLevelsFinished" and draw positions at random, compared with "LastRandomLevel". Where the log
 * matters, the capture is opened after loading, so it holds the lines of the tested action alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/data/Random.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

// Odd positions are "Run" and even ones "Doors", so the scene that gets loaded tells whether the
// position was turned into the right entry.
constexpr const char* kTenLevels =
    R"({"Items":[{"Level":["Run","Doors","Run","Doors","Run","Doors","Run","Doors","Run","Doors"]}]})";

/// A fixture level whose controller plays `n` catalogue positions in order, from a catalogue
/// of ten scenes of the build; the store is set as a previous session would have left it.
struct Claim {
    explicit Claim(int n, int levelPref, int allFinished = 0, std::optional<int> lastRandom = std::nullopt,
                   std::string_view remote = "{}")
        : g(remote) {
        // The store is filled before load(), so the scene starts up with these values already in
        // place.
        g.store().setInt("LevelPref", levelPref);
        g.store().setInt("AllLevelsFinished", allFinished);
        if (lastRandom) g.store().setInt("LastRandomLevel", *lastRandom);
        g.store().setFloat("LootMultiplier", 1.0f);
        g.load();
        // This replaces what the scene brought along, so it has to follow load(). The number of
        // elements sets how many positions are played in order; the names come from the JSON
        // below, which has ten entries whatever `n` is.
        g.level()._levelArray.assign(static_cast<std::size_t>(n), "Run");
        g.level()._defaultJsonStringArray = kTenLevels;
    }
    /// The draws the claim will make, read off a copy of the generator.
    [[nodiscard]] std::vector<int> nextDraws(int n) const {
        // Drawing from a copy leaves the world's generator where it was, so the claim draws the
        // same numbers. Call this right before nextLevel(), with no other draw in between. The
        // upper bound is excluded: for n = 10 the draws lie in 3 to 9. The braces guarantee that
        // the first element is drawn first.
        Random peek = g.world.random();
        return {peek.range(3, n), peek.range(3, n)};
    }
    // -1 stands for an absent key and cannot be mistaken for a draw, since draws start at 3.
    [[nodiscard]] int lastRandom() const { return g.store().getInt("LastRandomLevel", -1); }

    GameWorld g;
};

// ---- Choosing the next position -------------------------------------------------------------

TEST(LevelCatalogueOrder, EachClaimBeforeTheEndOfTheCatalogueMovesOnePositionOn) {
    for (int pref = 1; pref <= 9; ++pref) {
        SCOPED_TRACE(pref);
        // A new world for each position, because a claim changes the store and loads another
        // scene.
        Claim c(10, pref);
        c.g.level().nextLevel(true);
        EXPECT_EQ(c.g.store().getInt("LevelPref"), pref + 1);
        EXPECT_EQ(c.g.store().getInt("AllLevelsFinished"), 0);
        EXPECT_EQ(c.lastRandom(), -1);
    }
}

TEST(LevelCatalogueOrder, TheClaimAtTheLastPositionSwitchesToRandomAndRedrawsAnAbsentLastDraw) {
    Claim c(10, 10);
    // Position 10 of 10 is where the ordered part ends, so this claim makes the switch. Both draws
    // are read beforehand because a repeat at the switch is answered with a second draw, not with
    // a step to the neighbour as in later random claims.
    const std::vector<int> draws = c.nextDraws(10);
    c.g.level().nextLevel(true);
    // No draw is stored yet, so the first counts as a repeat and the second is kept untested.
    EXPECT_EQ(c.g.store().getInt("LevelPref"), draws[1]);
    EXPECT_GE(draws[1], 3);
    EXPECT_LE(draws[1], 9);
    EXPECT_EQ(c.lastRandom(), draws[1]);
    EXPECT_EQ(c.g.store().getInt("AllLevelsFinished"), 1);
}

TEST(LevelCatalogueOrder, TheSwitchKeepsAFirstDrawThatDiffersFromTheLastOne) {
    Claim c(10, 10);
    const std::vector<int> draws = c.nextDraws(10);
    // Stores a value that is certain to differ from the coming draw: 4 if the draw is 3, otherwise
    // 3. Were they equal, the claim would go on to draws[1].
    c.g.store().setInt("LastRandomLevel", draws[0] == 3 ? 4 : 3);
    c.g.level().nextLevel(true);
    EXPECT_EQ(c.g.store().getInt("LevelPref"), draws[0]);
    EXPECT_EQ(c.lastRandom(), draws[0]);
}

TEST(LevelCatalogueRandom, ARepeatStepsToTheNeighbourWithoutStoringIt) {
    struct Case {
        const char* what;
        int n;
        bool lastIsDraw;  // "LastRandomLevel" equals the coming draw
        bool lastAbsent;
        // The expected outcome: true if the last draw equals the coming one or is absent.
        bool repeat;
    };
    const Case cases[] = {
        {"last draw comes again", 10, true, false, true},
        {"no last draw counts as a repeat", 10, false, true, true},
        {"a new draw is kept", 10, false, false, false},
        // R(3, 3) is 3 without a draw, the top of the catalogue: the neighbour below it.
        {"a repeat at the last position steps down", 3, true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // "AllLevelsFinished" is 1 from the start, so the claim takes the random path at once,
        // without the switch and its second draw.
        Claim c(k.n, 5, 1);
        const int x = c.nextDraws(k.n)[0];
        const int other = x == 3 ? 4 : 3;
        // With lastAbsent the key stays unset, which is not the same as storing some number that
        // differs from the draw.
        if (!k.lastAbsent) c.g.store().setInt("LastRandomLevel", k.lastIsDraw ? x : other);
        c.g.level().nextLevel(true);
        if (k.repeat) {
            // For n = 10 a repeated 9 becomes 10, the one way to reach the last position, as draws
            // stop at 9. For n = 3 the draw is 3, nothing lies above it, and the result is 2.
            EXPECT_EQ(c.g.store().getInt("LevelPref"), x < k.n ? x + 1 : x - 1);
            // The neighbour is played but not remembered: the stored value stays the earlier draw,
            // or stays absent, so the next claim is compared with that and not with the position
            // played.
            EXPECT_EQ(c.lastRandom(), k.lastAbsent ? -1 : x);
        } else {
            EXPECT_EQ(c.g.store().getInt("LevelPref"), x);
            EXPECT_EQ(c.lastRandom(), x);
        }
        EXPECT_EQ(c.g.store().getInt("AllLevelsFinished"), 1);
    }
}

// ---- The claim ------------------------------------------------------------------------------

TEST(LevelCatalogueClaim, WithoutACoinBurstThePlainClaimPaysAndLoadsTheNextLevelAtOnce) {
    Claim c(10, 1);
    c.g.rig().finalManKilled = 7;
    c.g.store().setInt("Coin", 100);
    log::Capture log;
    c.g.level().nextLevel(true);
    // 7 kills at a "LootMultiplier" of 1.0 add 7 to the 100 coins already there.
    EXPECT_EQ(c.g.store().getInt("Coin"), 107);
    EXPECT_EQ(c.g.store().getInt("LevelPref"), 2);
    EXPECT_EQ(c.g.world.scenes().activeSceneName(), "Doors");
    EXPECT_EQ(c.g.store().getString("yuklenenLevel"), "Doors");
    EXPECT_EQ(log.countContaining("no CoinExplotion"), 1);
    EXPECT_EQ(log.count("levelPref= 2"), 1);
}

TEST(LevelCatalogueClaim, TheClaimAfterAFiveFoldAdvertPaysNothingMore) {
    Claim c(10, 1);
    c.g.rig().finalManKilled = 7;
    c.g.store().setInt("Coin", 100);
    // The argument decides whether the loot is paid. With false the coins stay at 100, yet the
    // position still moves from 1 to 2.
    c.g.level().nextLevel(false);
    EXPECT_EQ(c.g.store().getInt("Coin"), 100);
    EXPECT_EQ(c.g.store().getInt("LevelPref"), 2);
}

TEST(LevelCatalogueClaim, AnInterstitialIsAskedAtTheClaimOnlyWhenNotBeforeTheWinScreen) {
    struct Case {
        const char* remote;
        int level;
        bool asks;
    };
    // The level must lie above "FirstInterLevel", not just reach it: level 3 with a first level of
    // 3 does not ask. Without that setting, level 3 asks and level 1 does not.
    const Case cases[] = {
        {R"({"InterBeforeUI": false})", 3, true},
        {R"({"InterBeforeUI": false})", 1, false},
        {R"({"InterBeforeUI": false, "FirstInterLevel": 3})", 3, false},
        {R"({"InterBeforeUI": true})", 3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.remote) + " level " + std::to_string(k.level));
        Claim c(10, 1, 0, std::nullopt, k.remote);
        c.g.store().setInt("Level", k.level);
        log::Capture log;
        c.g.level().nextLevel(true);
        // The logged line is the evidence that an advert was asked for.
        EXPECT_EQ(log.countContaining("no advert is shown"), k.asks ? 1 : 0);
    }
}

// ---- Catalogue look-ups ---------------------------------------------------------------------

TEST(LevelCatalogueLookUp, TheRemoteCatalogueIsReadAtEachLookUpAndLoggedEntryByEntry) {
    // "LevelIndex" is a JSON string that itself holds JSON text, hence the escaped quotes; it is
    // parsed separately from the settings around it.
    GameWorld g(R"({"LevelIndex": "{\"Items\":[{\"Level\":[\"Doors\",\"Run\"]},{\"Level\":[\"Run\"]}]}"})");
    g.load();
    log::Capture log;
    EXPECT_EQ(g.level().GetLevelString(0), "Doors");
    // Two lines, not three: the "Run" of the second item is missing, so the look-up reads the
    // entries of the first item.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Doors", "Run"}));

    // The settings are swapped without loading the scene again. The next look-up must already
    // follow them, which a catalogue kept from the first look-up would break.
    g.world.setRemoteSettings(std::make_unique<RemoteSettings>(RemoteSettings::fromJsonText(
        R"({"LevelIndex": "{\"Items\":[{\"Level\":[\"Run\",\"Doors\"]}]}"})", "changed")));
    EXPECT_EQ(g.level().GetLevelString(0), "Run");
    EXPECT_EQ(g.level().GetLevelString(1), "Doors");
}

TEST(LevelCatalogueLookUp, AnUnusableRemoteCatalogueFallsBackToTheScenesOwnWithOneLine) {
    struct Case {
        const char* what;
        const char* remote;
    };
    // Where a remote text is readable and has a usable first entry, that entry is "Doors", while
    // the scene's own catalogue holds "Run" twice. An answer of "Run" therefore shows that the
    // whole remote catalogue was dropped, not just its bad entry.
    const Case cases[] = {
        {"not JSON", R"({"LevelIndex": "{\"Items\":[{\"Level\":[\"Doors\""})"},
        {"wrong shape", R"({"LevelIndex": "{\"Items\":[{\"Level\":[3]}]}"})"},
        {"no items", R"({"LevelIndex": "{\"Items\":[]}"})"},
        {"shorter than the levels played in order",
         R"({"LevelIndex": "{\"Items\":[{\"Level\":[\"Doors\"]}]}"})"},
        {"a scene not in the build", R"({"LevelIndex": "{\"Items\":[{\"Level\":[\"Doors\",\"Level7\"]}]}"})"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameWorld g(k.remote);
        g.load();
        // Two levels played in order make the one-entry remote catalogue too short.
        g.level()._levelArray = {"Run", "Run"};
        g.level()._defaultJsonStringArray = R"({"Items":[{"Level":["Run","Run"]}]})";
        log::Capture log;
        EXPECT_EQ(g.level().GetLevelString(1), "Run");
        EXPECT_EQ(g.level().GetLevelString(0), "Run");
        // Two look-ups but one line: the same unusable text is not reported again.
        EXPECT_EQ(log.countContaining("LevelIndex"), 1);
    }
}

TEST(LevelCatalogueLookUp, AdjustLevelStoresAndLoadsTheEntryOfTheStoredPosition) {
    GameWorld g(R"({"LevelIndex": "{\"Items\":[{\"Level\":[\"Run\",\"Run\",\"Run\",\"Doors\"]}]}"})");
    // Position 4 is entry 3, the single "Doors" in the list, so a shift by one would load "Run".
    g.store().setInt("LevelPref", 4);
    g.load();
    log::Capture log;
    g.level().AdjustLevel();
    EXPECT_EQ(log.count("levelPref= 4"), 1);
    EXPECT_EQ(g.store().getString("yuklenenLevel"), "Doors");
    EXPECT_EQ(g.world.scenes().activeSceneName(), "Doors");
}

TEST(LevelCatalogueLookUp, TheLevelNumberIsThePieceAfterTheFirstLowerCaseL) {
    GameWorld g(R"({"LevelIndex": "{\"Items\":[{\"Level\":[\"Level12\",\"Level1\",\"Doors\",\"Lx\"]}]}"})");
    g.load();
    // The remote names scenes outside the fixture build, so read the scene's own catalogue.
    g.level()._defaultJsonStringArray = R"({"Items":[{"Level":["Level12","Level1","Doors","Level3l9"]}]})";
    g.world.setRemoteSettings(std::make_unique<RemoteSettings>(RemoteSettings::fromJsonText("{}", "none")));
    // "Level12" splits at its lower-case l into "Leve" and "12"; the capital L does not count.
    // "Doors" has no such letter and gives 0. "Level3l9" splits into "Leve", "3" and "9", and the
    // piece after the first l gives 3.
    EXPECT_EQ(g.level().GetLevelJsonInt(0), 12);
    EXPECT_EQ(g.level().GetLevelJsonInt(1), 1);
    EXPECT_EQ(g.level().GetLevelJsonInt(2), 0);
    EXPECT_EQ(g.level().GetLevelJsonInt(3), 3);
}

TEST(LevelCatalogueJsonReader, ReadsAndWritesTheItemsWrapper) {
    std::vector<std::string> errors;
    const auto items =
        JsonReader<GameManager::Items>::FromJson(R"({"Items":[{"Level":["A","B"]},{"Level":[]}]})", errors);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Level, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(errors.empty());
    // The output is compact and keeps the item with an empty Level, so it equals the input text
    // character for character.
    EXPECT_EQ(JsonReader<GameManager::Items>::ToJson(items),
              R"({"Items":[{"Level":["A","B"]},{"Level":[]}]})");
    // The vector was still empty after the first read, so whatever it holds now comes from this
    // call.
    EXPECT_TRUE(JsonReader<GameManager::Items>::FromJson("[1]", errors).empty());
    EXPECT_FALSE(errors.empty());
}

}  // namespace
}  // namespace ys

namespace ys {
namespace {

TEST(LevelCatalogueLookUp, APositionPastTheCatalogueLoadsItsLastLevelWithOneLine) {
    // One level played in order: the claim after it draws from an empty range and names
    // position 3 of a one-entry catalogue.
    test::GameWorld g;
    g.load();
    log::Capture log;
    g.level().nextLevel(true);
    EXPECT_EQ(g.store().getInt("LevelPref"), 3);
    EXPECT_EQ(g.store().getString("yuklenenLevel"), "Run");
    // The message counts from zero: position 3 is entry 2.
    EXPECT_EQ(log.countContaining("no entry 2; its last level is loaded"), 1);
    EXPECT_EQ(log.countContaining("no scene"), 0);
}

}  // namespace
}  // namespace ys

namespace ys {
namespace {

TEST(LevelCatalogueClaim, DevelopmentKeyVClaimsThenAddsFiveHundredCoins) {
    test::GameWorld g;
    g.store().setFloat("LootMultiplier", 1.0f);
    g.store().setInt("Coin", 10);
    g.load("Coins");
    g.world.runFrame();
    g.rig().finalManKilled = 7;
    g.key(Key::V);
    // The claim pays 7 for the kills and the key adds 500, giving 517. The second press finds the
    // level claimed, so the loot and the step to position 2 happen once while the 500 comes again,
    // giving 1017.
    EXPECT_EQ(g.store().getInt("Coin"), 10 + 7 + 500);
    EXPECT_EQ(g.store().getInt("LevelPref"), 2);
    EXPECT_TRUE(g.level().claimed());
    // A second press claims nothing more but still adds its coins.
    g.key(Key::V);
    EXPECT_EQ(g.store().getInt("Coin"), 10 + 7 + 1000);
    EXPECT_EQ(g.store().getInt("LevelPref"), 2);
}

}  // namespace
}  // namespace ys
