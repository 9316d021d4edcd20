#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/AppContext.h"
#include "bot/BotSession.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/Store.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/SceneManager.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"

namespace ys {
namespace {

// The bot's decisions see the scene only through pointers to const: it cannot write a field of
// the rig, the level controller or a gate, so whatever it changes goes through its finger.
static_assert(std::is_same_v<decltype(Observation::rig), const GunParentScript*>);
static_assert(std::is_same_v<decltype(Observation::level), const GameManager*>);
static_assert(std::is_same_v<decltype(BotGate::door), const SingleDoor*>);
static_assert(
    std::is_invocable_r_v<std::optional<float>, decltype(&BotPolicy::aim), BotPolicy&, const Observation&>);

constexpr const char* kBotLevels = YEARSHOT_FIXTURES "/bot";

app::CommonOptions options(std::uint64_t seed, const char* assets = kBotLevels) {
    app::CommonOptions o;
    o.seed = seed;
    if (assets != nullptr) o.assets = assets;
    return o;
}

/// What a bot session over the two short fixture levels (or the shipped ones) left behind,
/// played headless, with the rig's x after every frame. The game's rig and level controller are
/// one per process, so each session's World is gone before the next one starts.
struct BotRun {
    std::vector<BotLevelResult> results;
    std::vector<BotTouch> touches;
    std::vector<std::pair<float, int>> randomPicks;
    std::vector<float> rigX;
    std::int64_t frames = 0;
    std::string scene;
    int coin = 0, level = 0, levelPref = 0;
    int completed = 0;
    std::size_t events = 0;

    /// The frame of the finger's first sideways move.
    [[nodiscard]] std::int64_t firstMove() const {
        for (const BotTouch& t : touches)
            if (t.kind == BotTouch::Kind::Move) return t.frame;
        return -1;
    }
};

/// The store and outbox figures a session leaves.
void readState(World& world, BotRun& run) {
    run.frames = world.frameCount();
    run.scene = world.scenes().activeSceneName();
    run.coin = world.store().getInt("Coin");
    run.level = world.store().getInt("Level");
    run.levelPref = world.store().getInt("LevelPref");
    run.events = world.outbox().all().size();
    for (const EventOutbox::Event& e : world.outbox().byService("analytics"))
        if (e.name == "levelCompleted") ++run.completed;
}

BotRun playBot(BotPolicyKind policy, std::uint64_t seed, int last = 2, const char* assets = kBotLevels) {
    app::AppContext app(options(seed, assets), app::Reproducible::Yes);
    World& world = *app.world;
    BotSessionOptions o;
    o.policy = policy;
    o.seed = seed;
    o.lastLevel = last;
    BotSession session(world, o);
    BotRun run;
    std::string error;
    EXPECT_TRUE(session.begin(error)) << error;
    while (!session.finished() && world.frameCount() < 60 * 200) {
        world.runFrame();
        run.rigX.push_back(GunParentScript::instance != nullptr
                               ? GunParentScript::instance->object().transform().position().x
                               : 0.0f);
        session.afterFrame();
    }
    EXPECT_TRUE(session.finished());
    run.results = session.results();
    run.touches = session.hand().touches();
    if (const auto* random = dynamic_cast<const RandomPolicy*>(&session.policy()))
        run.randomPicks = random->picks();
    readState(world, run);
    return run;
}

TEST(BotSession, GreedyWinsBothFixtureLevelsOnTheBestRouteAndTheGameMovesOnByItself) {
    const log::ScopedSink quiet([](std::string_view) {});
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const BotRun game = playBot(BotPolicyKind::Greedy, seed);
        const auto& results = game.results;
        ASSERT_EQ(results.size(), 2u);
        // Level1: 5 x2 = 10, +30 = 40, x10 = 400. Level2: +250, beside the lone ÷5, the sliding
        // +100, then the weapon gate rather than -100.
        EXPECT_TRUE(results[0].won);
        EXPECT_EQ(results[0].finishPower, 400);
        EXPECT_TRUE(results[1].won);
        EXPECT_EQ(results[1].finishPower, 355);
        for (const BotLevelResult& r : results) {
            EXPECT_GT(r.reward, 0);
            EXPECT_GE(r.multiplier, 1.0f);
            EXPECT_GT(r.runSeconds, 5.0);
            ASSERT_EQ(r.powerCurve.size(), 21u);
            EXPECT_EQ(r.powerCurve.front(), 5);
            EXPECT_EQ(r.powerCurve.back(), r.finishPower);
        }
        // The store and the outbox saw a player's session: two wins, two claims paid.
        EXPECT_EQ(game.level, 3);
        EXPECT_EQ(game.coin, results[0].reward + results[1].reward);
        EXPECT_EQ(game.completed, 2);
    }
}

TEST(BotSession, GreedyWinsTheShippedLevel1) {
    const log::ScopedSink quiet([](std::string_view) {});
    const BotRun game = playBot(BotPolicyKind::Greedy, 7, 1, nullptr);
    ASSERT_EQ(game.results.size(), 1u);
    const BotLevelResult& r = game.results.front();
    EXPECT_TRUE(r.won);
    // Better than taking every good gate (1415 at the finish).
    EXPECT_GT(r.finishPower, 1415);
    EXPECT_GT(r.kills, 0);
    EXPECT_GT(r.reward, 0);
}

TEST(BotSession, RandomPicksTheSameLanesForTheSameSeedAndOthersForAnother) {
    const log::ScopedSink quiet([](std::string_view) {});
    const auto picks = [](std::uint64_t seed) {
        std::vector<int> lanes;
        for (const auto& [z, pick] : playBot(BotPolicyKind::Random, seed).randomPicks) lanes.push_back(pick);
        return lanes;
    };
    const std::vector<int> first = picks(11);
    EXPECT_EQ(first.size(), 7u);
    EXPECT_EQ(picks(11), first);
    bool anotherDiffers = false;
    for (const std::uint64_t seed : {12u, 13u, 14u}) anotherDiffers = anotherDiffers || picks(seed) != first;
    EXPECT_TRUE(anotherDiffers);
}

TEST(BotSession, ThePlayerSteersAReactionTimeAfterGreedy) {
    const log::ScopedSink quiet([](std::string_view) {});
    const BotRun greedy = playBot(BotPolicyKind::Greedy, 5, 1);
    const BotRun player = playBot(BotPolicyKind::Player, 5, 1);
    const std::int64_t greedyMove = greedy.firstMove();
    const std::int64_t playerMove = player.firstMove();
    ASSERT_GT(greedyMove, 0);
    // Both start the run in the same frame, so the reaction time alone comes between.
    EXPECT_GE(playerMove - greedyMove, static_cast<std::int64_t>(0.12 * 60));
    // Half-way through the player's reaction greedy's rig is off the centre line; the player's
    // is still on it.
    const auto middle = static_cast<std::size_t>(greedyMove + (playerMove - greedyMove) / 2);
    ASSERT_LT(middle, std::min(greedy.rigX.size(), player.rigX.size()));
    EXPECT_GT(std::abs(greedy.rigX[middle - 1]), 0.05f);
    EXPECT_EQ(player.rigX[middle - 1], 0.0f);
}

TEST(BotSession, ItsTouchesReplayedByScriptGiveTheSameSession) {
    const log::ScopedSink quiet([](std::string_view) {});
    const BotRun bot = playBot(BotPolicyKind::Player, 9);
    ASSERT_EQ(bot.results.size(), 2u);
    // The same seed and the same touches, through a plain script: anything the bot had changed
    // in the game other than through its finger would show here.
    BotRun replayed;
    {
        app::AppContext replay(options(9), app::Reproducible::Yes);
        World& world = *replay.world;
        auto& script = InputSystem::of(world).addSource<ScriptedInput>();
        for (const BotTouch& t : bot.touches) {
            const When when = When::frame(t.frame);
            switch (t.kind) {
                case BotTouch::Kind::Press:
                    script.press(when, t.position);
                    break;
                case BotTouch::Kind::Move:
                    script.move(when, t.position);
                    break;
                case BotTouch::Kind::Release:
                    script.release(when, t.position);
                    break;
            }
        }
        ASSERT_TRUE(world.scenes().loadScene("Level1"));
        while (world.frameCount() < bot.frames) world.runFrame();
        readState(world, replayed);
    }
    EXPECT_EQ(replayed.scene, bot.scene);
    EXPECT_EQ(replayed.coin, bot.coin);
    EXPECT_EQ(replayed.level, bot.level);
    EXPECT_EQ(replayed.levelPref, bot.levelPref);
    EXPECT_EQ(replayed.completed, 2);
    EXPECT_EQ(replayed.events, bot.events);
}

}  // namespace
}  // namespace ys
