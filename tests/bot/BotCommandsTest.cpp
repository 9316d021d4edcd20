/*
 * Runs the play and balance commands inside the test process against a small set of fixture
 * levels, and checks exit codes, printed text, JSON and chart images. One table test skips the
 * command line and asks the gate choice directly, with hand-built rows of gates. The other tests
 * go through one helper that turns an argument list into a finished run with its output captured.
 * Most of them fix the seed, since they compare whole outputs or exact powers.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "bot/Policy.h"
#include "platform/render/Image.h"
#include "support/TempDir.h"

namespace ys {
namespace {

struct Result {
    int code = 0;
    std::string out;
    std::string err;
};

// The arguments are taken by value so that the program name and the fixture folder can go in
// front. The pointers in argv refer to the strings held by args, so args must not change once that
// list is being filled.
Result yearshot(std::vector<std::string> args) {
    args.insert(args.begin(), {"yearshot", "--assets", YEARSHOT_FIXTURES "/bot"});
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    Result r;
    r.code = app::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Binary mode keeps line endings as written, so comparing two results compares the files byte for
// byte. A file that cannot be opened reads as an empty string.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

BotGate gate(DoorType kind, int number, float x, bool month = false) {
    BotGate g;
    g.kind = kind;
    g.number = number;
    g.month = month;
    g.x = x;
    g.xMin = x - 1.0f;
    g.xMax = x + 1.0f;
    return g;
}

TEST(BotPolicy, BestPickLeavesTheMostPower) {
    struct Case {
        const char* what;
        std::vector<BotGate> gates;
        // The x of a free way past the gates; empty when the row has to be crossed through one of
        // them.
        std::optional<float> clearX;
        int power;
        // Index into gates, or -1 for going beside them, in which case clearX must be set because
        // the check reads it.
        int expected;
    };
    // The same pair of gates appears at two powers because the better one changes: at 5, x2 gives
    // 10 and +30 gives 35, while at 50 they give 100 and 80. The lone ÷5 would turn 255 into 51,
    // so passing beside it wins.
    const std::vector<Case> cases{
        {"x2 over -4", {gate(DoorType::Multiply, 2, -1.2f), gate(DoorType::Substract, 4, 1.2f)}, {}, 5, 0},
        {"+30 over x2 at a small power",
         {gate(DoorType::Multiply, 2, -1.2f), gate(DoorType::Add, 30, 1.2f)},
         {},
         5,
         1},
        {"x2 over +30 at a large power",
         {gate(DoorType::Multiply, 2, -1.2f), gate(DoorType::Add, 30, 1.2f)},
         {},
         50,
         0},
        {"the weapon over -100",
         {gate(DoorType::GunAmountDoor, 1, -1.2f), gate(DoorType::Substract, 100, 1.2f)},
         {},
         300,
         0},
        {"the weapon over a month's +6, which adds nothing",
         {gate(DoorType::Add, 6, -1.2f, true), gate(DoorType::GunAmountDoor, 1, 1.2f)},
         {},
         40,
         1},
        {"beside a lone ÷5", {gate(DoorType::Divide, 5, -1.2f)}, 1.5f, 255, -1},
        {"through a lone +100 rather than beside", {gate(DoorType::Add, 100, 1.2f)}, -1.5f, 255, 0},
        {"÷2 over -20 at power 30 (15 against 10)",
         {gate(DoorType::Divide, 2, -1.2f), gate(DoorType::Substract, 20, 1.2f)},
         {},
         30,
         0},
    };
    for (const Case& c : cases) {
        BotGateRow row;
        row.gates = c.gates;
        row.clearX = c.clearX;
        const GatePick pick = bestPick(row, c.power, 0, 0.0f);
        EXPECT_EQ(pick.gate, c.expected) << c.what;
        EXPECT_EQ(pick.x, c.expected < 0 ? *c.clearX : c.gates[static_cast<std::size_t>(c.expected)].x)
            << c.what;
    }
}

TEST(BotCommands, PlayPrintsALinePerLevelAndTheSameLinesForTheSameSeed) {
    const Result first = yearshot({"play", "--bot", "--levels", "1-2", "--seed", "4"});
    ASSERT_EQ(first.code, 0) << first.err;
    std::istringstream lines(first.out);
    std::vector<std::string> printed;
    for (std::string line; std::getline(lines, line);) printed.push_back(line);
    ASSERT_EQ(printed.size(), 2u) << first.out;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the reward and the rest of the line open.
    EXPECT_EQ(printed[0].rfind("Level1   greedy seed 4    won  reward ", 0), 0u) << printed[0];
    EXPECT_EQ(yearshot({"play", "--bot", "--levels", "1-2", "--seed", "4"}).out, first.out);
}

/// With the built-in settings no level can be lost, so the bot plays where a final enemy's touch
/// fails the level; a settings file named on the command line is played as it says.
TEST(BotCommands, TheBotLosesALevelReachedWithoutAFirearmUnlessTheSettingsSayOtherwise) {
    const Result tuned = yearshot({"play", "--bot", "--levels", "2", "--seed", "4"});
    ASSERT_EQ(tuned.code, 0) << tuned.err;
    // The best gates of this level leave 355 years, a close-range weapon.
    EXPECT_EQ(tuned.out.rfind("Level2   greedy seed 4    lost reward 0 ", 0), 0u) << tuned.out;
    // The run starts at 5 and gains 250 and then 100, which makes 355.
    EXPECT_NE(tuned.out.find("power at finish 355"), std::string::npos) << tuned.out;

    const test::TempDir dir;
    test::writeFile(dir / "remote.json", R"({"EndGameFail": false})");
    // Level and seed are the same as in the run above, so the settings file alone turns the loss
    // into a win.
    const Result lenient = yearshot({"--remote-settings", (dir / "remote.json").string(), "play", "--bot",
                                     "--levels", "2", "--seed", "4"});
    ASSERT_EQ(lenient.code, 0) << lenient.err;
    EXPECT_EQ(lenient.out.rfind("Level2   greedy seed 4    won  reward ", 0), 0u) << lenient.out;
}

TEST(BotCommands, ALevelNotMadeYetIsOneLineAndExitOne) {
    for (const char* command : {"play", "balance"}) {
        std::vector<std::string> args{command, "--levels", "1-3"};
        // Only play takes --bot, and it goes right after the command name: play --bot --levels
        // 1-3.
        if (std::string(command) == "play") args.insert(args.begin() + 1, "--bot");
        const Result r = yearshot(args);
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_EQ(r.err, "yearshot: there is no Level3 yet (no scene file bot/scenes/Level3.json)\n")
            << command;
        // Levels 1 and 2 exist, yet nothing is printed for them: the whole range is refused before
        // any result is written.
        EXPECT_EQ(r.out, "") << command;
    }
    // A range that runs backwards is a mistake in the arguments and exits with 2, unlike the 1 for
    // a level that does not exist.
    EXPECT_EQ(yearshot({"play", "--bot", "--levels", "2-1"}).code, 2);
}

TEST(BotCommands, BalanceGivesTheSameTableAndJsonForTheSameSeedInOneProcessOrTwo) {
    const test::TempDir dir;
    const Result one = yearshot({"balance", "--levels", "1-2", "--runs", "2", "--seed", "3", "--jobs", "1",
                                 "--out", (dir / "one.json").string()});
    ASSERT_EQ(one.code, 0) << one.err;
    const Result two = yearshot({"balance", "--levels", "1-2", "--runs", "2", "--seed", "3", "--jobs", "2",
                                 "--out", (dir / "two.json").string()});
    ASSERT_EQ(two.code, 0) << two.err;
    EXPECT_EQ(two.out, one.out);
    // The files have to match as well as the tables, so the number of jobs must neither reorder
    // the rows nor appear in the report.
    EXPECT_EQ(readAll(dir / "two.json"), readAll(dir / "one.json"));
    // A header and a line per level and policy; no progress bar into a pipe.
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 7);
    EXPECT_EQ(one.out.find('\r'), std::string::npos);

    const nlohmann::json report = nlohmann::json::parse(readAll(dir / "one.json"));
    EXPECT_EQ(report["levels"], nlohmann::json({1, 2}));
    EXPECT_EQ(report["runs"], 2);
    EXPECT_EQ(report["seed"], 3);
    ASSERT_EQ(report["curveAt"].size(), 21u);
    // Two levels times three policies, grouped by level: rows 0 to 2 belong to Level1 and rows 3
    // to 5 to Level2.
    ASSERT_EQ(report["rows"].size(), 6u);
    for (const nlohmann::json& row : report["rows"]) {
        for (const char* key : {"level", "policy", "runs", "wins", "winRate"})
            EXPECT_TRUE(row.contains(key)) << key;
        for (const char* key : {"reward", "kills", "multiplier", "finishPower", "runSeconds"})
            for (const char* stat : {"mean", "min", "max"})
                EXPECT_TRUE(row[key].contains(stat)) << key << stat;
        ASSERT_EQ(row["powerCurve"].size(), 21u);
        // Each run starts at power 5, so the mean of the first curve point is exactly 5 whatever
        // the policy.
        EXPECT_EQ(row["powerCurve"][0]["mean"], 5);
    }
    // Greedy takes the best route every time: Level1's ends with a firearm and is won, Level2's
    // ends short of one and is lost.
    EXPECT_EQ(report["rows"][0]["policy"], "greedy");
    EXPECT_EQ(report["rows"][0]["winRate"], 1.0);
    // Checking the minimum covers both runs: neither finished below 5 x2 = 10, +30 = 40, x10 =
    // 400.
    EXPECT_EQ(report["rows"][0]["finishPower"]["min"], 400);
    EXPECT_EQ(report["rows"][3]["policy"], "greedy");
    EXPECT_EQ(report["rows"][3]["winRate"], 0.0);
    // The maximum is the matching bound for the lost level: no run got past 355.
    EXPECT_EQ(report["rows"][3]["finishPower"]["max"], 355);

    // Drawing takes its figures from the report saved above, and the charts folder is left for the
    // command to create.
    const Result plot =
        yearshot({"balance", "--plot", (dir / "charts").string(), "--in", (dir / "one.json").string()});
    ASSERT_EQ(plot.code, 0) << plot.err;
    for (const char* chart : {"win_rate.png", "reward.png", "power.png"}) {
        const auto image = loadImage(dir / "charts" / chart);
        ASSERT_TRUE(image) << chart;
        EXPECT_GE(image->width, 700) << chart;
        // Something is drawn on the white: the ink of the axes and labels.
        EXPECT_LT(image->pixel(image->width / 2, image->height - 30).r + image->pixel(90, 100).r +
                      image->pixel(80, 40).r,
                  3.0f)
            << chart;
    }
}

}  // namespace
}  // namespace ys
