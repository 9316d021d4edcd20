/*
 * Drives runScripted with a scene, an input script and watch paths, and checks its exit code, the
 * JSON lines it prints and its error text. The helper run() gives every call its own pair of
 * streams and parses the output, and watched() then picks out the lines of one watch in printed
 * order. The command-line test takes another way in: addRunCommand registers the command, parsing
 * stores an action, and calling that action does the run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/ScriptedRun.h"
#include "support/TempDir.h"

namespace ys::app {
namespace {

// Joined by literal concatenation, so YEARSHOT_FIXTURES has to expand to a quoted string.
const std::string kFixtures = YEARSHOT_FIXTURES "/ui";

struct Result {
    int code;
    std::vector<nlohmann::json> lines;
    std::string err;
};

Result run(const RunOptions& options) {
    CommonOptions common;
    common.assets = kFixtures;
    std::ostringstream out;
    std::ostringstream err;
    // Braced initialisers are evaluated from left to right, so err.str() is read after runScripted
    // has written its messages. Swapping the members of Result would break this order.
    Result r{runScripted(common, options, out, err), {}, err.str()};
    std::istringstream lines(out.str());
    // Each output line must be a JSON document by itself; parse throws on anything else, which
    // fails the test.
    for (std::string line; std::getline(lines, line);) r.lines.push_back(nlohmann::json::parse(line));
    return r;
}

std::vector<nlohmann::json> watched(const Result& r, const std::string& watch) {
    std::vector<nlohmann::json> found;
    for (const auto& l : r.lines)
        if (l.value("watch", "") == watch) found.push_back(l);
    return found;
}

TEST(ScriptedRun, PrintsAWatchedFieldAtTheStartAndWhenATapChangesIt) {
    RunOptions options;
    options.scene = "Tap";
    options.input = kFixtures + "/tap.jsonl";
    options.watch = {"Canvas/Panel:UiRect.sizeDelta", "Panel:transform.localPosition"};
    const Result r = run(options);
    ASSERT_EQ(r.code, 0) << r.err;

    const auto size = watched(r, "Canvas/Panel:UiRect.sizeDelta");
    // One line for the value at the start and one for the change. ASSERT stops here on a wrong
    // count, because the checks below index both entries.
    ASSERT_EQ(size.size(), 2u) << nlohmann::json(r.lines).dump();
    EXPECT_EQ(size[0]["frame"], 0);
    EXPECT_EQ(size[0]["value"], nlohmann::json({10.0, 10.0}));
    // The tap presses in frame 30 (0.5 s) and releases in frame 31, where the button fires.
    EXPECT_EQ(size[1]["frame"], 31);
    EXPECT_EQ(size[1]["value"], nlohmann::json({40.0, 24.0}));
    // Frame 31 is at 31 / 60 = 0.51666 s, printed rounded to four decimals.
    EXPECT_DOUBLE_EQ(size[1]["t"].get<double>(), 0.5167);

    const auto position = watched(r, "Panel:transform.localPosition");
    // The tap leaves the position alone, so its starting value is the single line for this watch.
    ASSERT_EQ(position.size(), 1u);
    EXPECT_EQ(position[0]["value"], nlohmann::json({0.0, 400.0, 0.0}));
}

TEST(ScriptedRun, TheSameRunPrintsTheSameLines) {
    RunOptions options;
    options.scene = "Tap";
    options.input = kFixtures + "/tap.jsonl";
    options.watch = {"Canvas/Panel:UiRect.sizeDelta"};
    // 0.6 s is frame 36, past the change in frame 31, so the comparison covers a changed value as
    // well as the first one.
    options.until = 0.6;
    EXPECT_EQ(run(options).lines, run(options).lines);
}

struct BadRun {
    const char* name;
    std::string scene;
    std::string script;
    std::string watch;
    std::string message;
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of a dump
// of the struct's bytes.
void PrintTo(const BadRun& c, std::ostream* os) {
    *os << c.name;
}

class ScriptedRunErrors : public ::testing::TestWithParam<BadRun> {};

TEST_P(ScriptedRunErrors, ExitWithOneAndAClearMessage) {
    test::TempDir dir;
    const auto script = dir.path() / "in.jsonl";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before run() opens it.
    std::ofstream(script) << GetParam().script;
    RunOptions options;
    options.scene = GetParam().scene;
    options.input = script.string();
    options.watch = {GetParam().watch};
    const Result r = run(options);
    EXPECT_EQ(r.code, 1);
    // Looks for a part of the text, since the temporary folder's path may come before the file
    // name in the message.
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

// Each case has one mistake, so the message can be traced to it. In "bad_line" the first script
// line is valid and the second is not, which shows that lines are counted from 1. The other cases
// use an empty script, so the scene or the watch path is what fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedRunErrors,
    ::testing::Values(
        BadRun{"bad_line", "Tap", "{\"t\":0,\"tap\":[1,2]}\n{\"t\":1,\"tap\":\"here\"}\n", "Panel:active",
               "in.jsonl:2: \"tap\" must be a screen point"},
        BadRun{"unknown_scene", "Nowhere", "", "Panel:active", "cannot open scene \"Nowhere\""},
        BadRun{"unknown_type", "Tap", "", "Panel:GunParent.currentPower", "no component type \"GunParent\""},
        BadRun{"unknown_field", "Tap", "", "Panel:UiImage.fill", "UiImage has no field \"fill\""},
        BadRun{"no_colon", "Tap", "", "Panel.UiImage.fillAmount", "expected ObjectPath:ComponentType.field"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ScriptedRun, TheRunCommandReadsItsOptionsAndRunsAfterParsing) {
    CLI::App cli;
    CommonOptions common;
    cli.add_option("--assets", common.assets);
    std::ostringstream out;
    std::ostringstream err;
    std::function<int()> action;
    addRunCommand(cli, common, out, err, action);
    const std::string script = kFixtures + "/tap.jsonl";
    const std::vector<std::string> args = {"yearshot", "--assets", kFixtures, "run",       "--scene", "Tap",
                                           "--input",  script,     "--watch", "Go:active", "--until", "0.1"};
    // Holds pointers into the strings of args, which must stay alive and unchanged until parse
    // returns.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    cli.parse(static_cast<int>(argv.size()), argv.data());
    // Parsing fills in the action without printing a result; calling an empty std::function would
    // throw.
    ASSERT_TRUE(action);
    EXPECT_EQ(action(), 0) << err.str();
    // Compared as raw text, so the order of the keys and the "0.0" form count too. The watched
    // flag does not change within 0.1 s, hence a single line.
    EXPECT_EQ(out.str(), "{\"t\":0.0,\"frame\":0,\"watch\":\"Go:active\",\"value\":true}\n");
}

TEST(ScriptedRun, AMissingScriptIsAnError) {
    RunOptions options;
    options.scene = "Tap";
    options.input = kFixtures + "/no-such-script.jsonl";
    const Result r = run(options);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot read the input script"), std::string::npos);
}

}  // namespace
}  // namespace ys::app
