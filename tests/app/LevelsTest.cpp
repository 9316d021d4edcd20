#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "app/Commands.h"
#include "app/ScriptedRun.h"
#include "support/TempDir.h"

namespace ys::app {
namespace {

using Json = nlohmann::json;

constexpr int kLevels = 20;
constexpr const char* kPowerPath = "Player:GunParentScript.currentPower";
constexpr const char* kOnFinishPath = "Player:GunParentScript.onFinish";
constexpr const char* kWinScreenPath = "Canvas/WinScreen:active";

const std::string kAssets = std::string(YEARSHOT_SOURCE_DIR) + "/assets";

Json readJson(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return Json::parse(in, nullptr, false);
}

std::string levelName(int n) {
    return "Level" + std::to_string(n);
}

std::vector<std::string> levelNames() {
    std::vector<std::string> names;
    for (int n = 1; n <= kLevels; ++n) names.push_back(levelName(n));
    return names;
}

/// A shipped level played headless, its printed lines kept.
struct LevelRun {
    int code = 0;
    std::string err;
    std::vector<Json> lines;

    LevelRun(const std::string& scene, const std::string& script, double until,
             const std::string& remote = "") {
        ys::test::TempDir dir;
        ys::test::writeFile(dir / "script.jsonl", script);
        CommonOptions common;
        common.dataDir = dir.path();
        common.seed = 1;
        if (!remote.empty()) {
            ys::test::writeFile(dir / "remote.json", remote);
            common.remoteSettings = (dir / "remote.json").string();
        }
        RunOptions options;
        options.scene = scene;
        options.input = (dir / "script.jsonl").string();
        options.watch = {kPowerPath, kOnFinishPath, kWinScreenPath};
        options.until = until;
        std::ostringstream out;
        std::ostringstream errors;
        code = runScripted(common, options, out, errors);
        err = errors.str();
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);)
            if (!line.empty() && line.front() == '{') lines.push_back(Json::parse(line));
    }

    /// When `path` first printed `value`; -1 when it never did.
    [[nodiscard]] double firstTime(const std::string& path, const Json& value) const {
        for (const Json& l : lines)
            if (l["path"] == path && l["value"] == value) return l["t"].get<double>();
        return -1.0;
    }
    /// The power the rig crossed the finish line with.
    [[nodiscard]] int powerAtTheLine() const {
        const double line = firstTime(kOnFinishPath, true);
        int power = -1;
        for (const Json& l : lines)
            if (l["path"] == kPowerPath && l["t"].get<double>() <= line) power = l["value"].get<int>();
        return power;
    }
    [[nodiscard]] std::vector<int> powers() const {
        std::vector<int> found;
        for (const Json& l : lines)
            if (l["path"] == kPowerPath) found.push_back(l["value"].get<int>());
        return found;
    }
};

// ---- The lists that name the levels ------------------------------------------------------------

TEST(Levels, TheBuildListTheCatalogueAndTheBootListNameTheSameTwentyLevels) {
    const Json build = readJson(kAssets + "/build.json");
    std::vector<std::string> built;
    for (const Json& name : build["scenes"])
        if (name.get<std::string>().starts_with("Level")) built.push_back(name.get<std::string>());
    EXPECT_EQ(built, levelNames());

    // The level controller plays the catalogue in order, one position per level.
    const Json controller = readJson(kAssets + "/templates/Level/GameManager.json")["components"][0];
    EXPECT_EQ(controller["_levelArray"].size(), static_cast<std::size_t>(kLevels));
    const Json catalogue = Json::parse(controller["_defaultJsonStringArray"].get<std::string>());
    EXPECT_EQ(catalogue["Items"][0]["Level"].get<std::vector<std::string>>(), levelNames());

    // The boot scene's list is indexed by the win counter, which the win also turns into a scene
    // name ("Level" + counter): each entry must be that name, and the counter's 0 (no win yet,
    // no Level0) the first level.
    std::vector<std::string> boot;
    const Json bootScene = readJson(kAssets + "/scenes/Giris.json");
    for (const Json& object : bootScene["objects"])
        if (object["name"] == "LoadManager")
            boot = object["components"][0]["levelNames"].get<std::vector<std::string>>();
    ASSERT_EQ(boot.size(), static_cast<std::size_t>(kLevels));
    EXPECT_EQ(boot[0], "Level1");
    for (int counter = 1; counter < kLevels; ++counter)
        EXPECT_EQ(boot[static_cast<std::size_t>(counter)], levelName(counter));
}

TEST(Levels, EverySceneOfTheBuildListPassesTheCheck) {
    ys::test::TempDir dir;
    CommonOptions common;
    common.dataDir = dir.path();
    const Json build = readJson(kAssets + "/build.json");
    for (const Json& name : build["scenes"]) {
        const std::string file = kAssets + "/scenes/" + name.get<std::string>() + ".json";
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runCheck(common, {file}, out, err), 0) << file << ": " << err.str();
    }
}

// ---- Every level ends ----------------------------------------------------------------------

/// A start tap and no steering, the rig running three times as fast, so that the whole of every
/// level stays cheap to play.
class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, RunsFromTheStartTapToTheWinScreen) {
    const LevelRun run(levelName(GetParam()),
                       R"({"t":0.3,"tap":[0.5,0.4]})"
                       "\n",
                       19.0, R"({"ForwardSpeed": 24})");
    ASSERT_EQ(run.code, 0) << run.err;
    const double line = run.firstTime(kOnFinishPath, true);
    const double won = run.firstTime(kWinScreenPath, true);
    EXPECT_GT(line, 0.3) << "never crossed the finish line";
    EXPECT_GT(won, line) << "no win screen after the line";
    // Gates were met on the way.
    EXPECT_GT(run.powers().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, kLevels + 1),
                         [](const ::testing::TestParamInfo<int>& p) { return levelName(p.param); });

// ---- The greedy bot wins every level -----------------------------------------------------

struct BotLine {
    int code = 0;
    std::string line;
    std::string err;
};

BotLine botPlays(int level, const char* policy) {
    const std::string levelText = std::to_string(level);
    const std::vector<std::string> args{"yearshot", "--assets", kAssets,   "play",   "--bot", "--policy",
                                        policy,     "--levels", levelText, "--seed", "1"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    BotLine r;
    r.code = runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    r.line = out.str();
    r.err = err.str();
    return r;
}

/// The number printed after `label` in a bot's line; -1 when there is none.
int numberAfter(const std::string& line, const std::string& label) {
    const auto at = line.find(label);
    if (at == std::string::npos) return -1;
    return std::stoi(line.substr(at + label.size()));
}

struct Steered {
    int level;
    /// What the best gates must have grown the power to by the line: a firearm early on, the
    /// laser blaster (above 1400) and more later.
    int leastAtTheLine;
};

class GreedyBot : public ::testing::TestWithParam<Steered> {};

/// Played at the real speed, under the tuning where a final enemy's touch fails the level: the
/// bot that reads every gate ahead must always reach the line with a firearm, on every level.
TEST_P(GreedyBot, WinsTheLevelWithAFirearmAtTheLine) {
    const Steered c = GetParam();
    const BotLine run = botPlays(c.level, "greedy");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.line.find(" won "), std::string::npos) << run.line;
    EXPECT_GE(numberAfter(run.line, "power at finish "), c.leastAtTheLine) << run.line;
}

std::vector<Steered> everyLevel() {
    std::vector<Steered> levels;
    for (int n = 1; n <= kLevels; ++n)
        levels.push_back({n, n >= 20 ? 2800 : n >= 13 ? 2000 : n >= 7 ? 1400 : 800});
    return levels;
}

INSTANTIATE_TEST_SUITE_P(Levels, GreedyBot, ::testing::ValuesIn(everyLevel()),
                         [](const ::testing::TestParamInfo<Steered>& p) { return levelName(p.param.level); });

/// On a late level, running straight through takes whichever gate the rig touches first: the
/// bad gates beside the good ones and the sliding ones cost it most of what steering earns.
TEST(Levels, ALateLevelPunishesRunningStraight) {
    const LevelRun straight(levelName(20),
                            R"({"t":0.3,"tap":[0.5,0.4]})"
                            "\n",
                            19.0, R"({"ForwardSpeed": 24})");
    ASSERT_EQ(straight.code, 0) << straight.err;
    ASSERT_GT(straight.firstTime(kOnFinishPath, true), 0.0);
    EXPECT_LT(straight.powerAtTheLine(), 1400);
}

}  // namespace
}  // namespace ys::app
