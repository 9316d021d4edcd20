#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScriptedRun.h"
#include "support/Level1Run.h"
#include "support/TempDir.h"

namespace ys::app {
namespace {

using Json = nlohmann::json;

constexpr const char* kPower = "Player:GunParentScript.currentPower";
constexpr const char* kGun = "Player:GunParentScript.currentGun";

/// The shipped Level1 run for 24 s (past the last gate, short of the finish) with a script,
/// watching the rig's power and gun model.
struct GatesRun : test::Level1Run {
    explicit GatesRun(const std::string& script) : Level1Run(script, {kPower, kGun}, 24.0) {
        EXPECT_EQ(code, 0) << err;
    }
};

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(YEARSHOT_FIXTURES) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The tap that starts the run and the drag that parks the rig in the left lane: x -1.25 is
/// 0.15625 of a screen width at the level's sensitivity of 8 units per width.
constexpr const char* kStartLeft = R"({"t":0.3,"tap":[0.5,0.4]}
{"t":0.8,"drag":{"from":[0.5,0.6],"to":[0.34375,0.6],"duration":0.4}}
)";
/// Lane changes of 2.5 units, each half-way between two pairs. The one at 17.5 s decides the
/// sliding gate too: it stands left when the rig gets there.
constexpr const char* kRight = R"("drag":{"from":[0.3,0.6],"to":[0.6125,0.6],"duration":0.4}})";
constexpr const char* kLeft = R"("drag":{"from":[0.6,0.6],"to":[0.2875,0.6],"duration":0.4}})";

std::string laneChanges(const std::vector<std::pair<double, const char*>>& steps) {
    std::string script;
    for (const auto& [t, drag] : steps) script += R"({"t":)" + std::to_string(t) + "," + drag + "\n";
    return script;
}

TEST(Level1Gates, TheLeftLaneFollowsTheGateArithmetic) {
    const std::string script = readFixture("cli/level1_left_gates.jsonl");
    ASSERT_FALSE(script.empty());
    const GatesRun run(script);
    // X2, ÷2, +120 months (+10), -20 (to -5, raised to 1), +250, ÷3, the sliding +100, the
    // weapon door (the companions come out, the power stays), ÷2.
    EXPECT_EQ(run.values(kPower), (std::vector<Json>{5, 10, 5, 15, -5, 1, 251, 83, 183, 91}));
    EXPECT_NE(run.err.find("CurrentGunActivated"), std::string::npos)
        << "the weapon door brought no companion out";
}

TEST(Level1Gates, TheLeftLaneRunPrintsTheLinesItAlwaysPrinted) {
    // Kept from a run before the engine was reorganised: power, model, every step of the rig's
    // motion and the stored level, byte for byte, up to the finish line (the finish run came
    // later). A change here is a change players see; the developers' log is left out, as it
    // grows with the game (the companions' lines came later too).
    ys::test::TempDir dir;
    const auto input = dir / "script.jsonl";
    ys::test::writeFile(input, readFixture("cli/level1_left_gates.jsonl"));
    RunOptions options;
    options.scene = "Level1";
    options.input = input.string();
    options.watch = {kPower, kGun, "Player:transform.position", "store:Level"};
    options.until = 25.0;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runScripted(CommonOptions{}, options, out, err), 0) << err.str();
    const std::string golden = readFixture("cli/level1_left_gates.golden.jsonl");
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(out.str() == golden)
        << "the first difference is at byte "
        << std::distance(
               golden.begin(),
               std::mismatch(golden.begin(), golden.end(), out.str().begin(), out.str().end()).first);
}

TEST(Level1Gates, EveryGoodGateReachesTheTopGunEveryBadOneKeepsThePowerAtOne) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<Json> powers;
        Json lastGun;
    };
    const std::vector<Case> cases = {
        {"good",
         std::string(kStartLeft) + laneChanges({{6.2, kRight},
                                                {8.5, kLeft},
                                                {10.8, kRight},
                                                {13.0, kLeft},
                                                {15.3, kRight},
                                                {17.5, kLeft},
                                                {22.0, kRight}}),
         // X2, +30, +120 months, X3, +250, X2, the sliding +100, the weapon door, X2.
         {5, 10, 40, 50, 150, 400, 800, 900, 1800},
         14},
        {"bad",
         R"({"t":0.3,"tap":[0.5,0.4]}
{"t":0.8,"drag":{"from":[0.5,0.6],"to":[0.65625,0.6],"duration":0.4}}
)" + laneChanges({{6.2, kLeft},
                  {8.5, kRight},
                  {10.8, kLeft},
                  {13.0, kRight},
                  {15.3, kLeft},
                  {17.5, kRight},
                  {22.0, kLeft}}),
         // -4, ÷2, ÷3, -20, ÷4, ÷3, (the sliding gate is on the other side), -100, ÷2: every
         // result at or below 0 is raised to 1 a frame later.
         {5, 1, 0, 1, 0, 1, -19, 1, 0, 1, 0, 1, -99, 1, 0, 1},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GatesRun run(c.script);
        EXPECT_EQ(run.values(kPower), c.powers);
        const std::vector<Json> guns = run.values(kGun);
        ASSERT_FALSE(guns.empty());
        EXPECT_EQ(guns.back(), c.lastGun);
    }
}

}  // namespace
}  // namespace ys::app
