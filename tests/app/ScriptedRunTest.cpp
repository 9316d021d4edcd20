/*
 * Runs scenes headless from input scripts through runScripted() and checks its exit code, the JSON
 * line printed for each watched value, and its error text. Tests without a recording header mostly
 * go through run(), which takes a script path; the header tests go through runScript(), which
 * first writes the script's text to a file. Both return a Result with the raw output and the same
 * lines parsed. Several tests compare the raw text on purpose, because key order and number format
 * are part of what is promised.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/ScriptedRun.h"
#include "platform/data/Store.h"
#include "support/TempDir.h"

namespace ys::app {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

// These two folders serve as the asset roots of the runs, so the choice between them decides which
// scenes can be loaded by name.
const std::string kUi = YEARSHOT_FIXTURES "/ui";
const std::string kCli = YEARSHOT_FIXTURES "/cli";
const std::string kTapScript = kCli + "/tap.jsonl";

struct Result {
    int code;
    std::string out;
    // One entry per line of out, in the order printed.
    std::vector<Json> lines;
    std::string err;
};

Result run(const RunOptions& options, const std::string& assets, const std::string& dataDir = "") {
    CommonOptions common;
    common.assets = assets;
    common.dataDir = dataDir;
    std::ostringstream out;
    std::ostringstream err;
    // A braced list is evaluated from left to right, so the run has finished before out and err
    // are read. The same call in parentheses would leave that order open.
    Result r{runScripted(common, options, out, err), out.str(), {}, err.str()};
    std::istringstream lines(r.out);
    // A line that is not JSON makes the parse throw, so stray text on the output fails the test
    // that caused it.
    for (std::string line; std::getline(lines, line);) r.lines.push_back(Json::parse(line));
    return r;
}

// Returns the lines for one watch, oldest first: the value at the start, then one for each change.
// A size of 1 therefore means the value never changed.
std::vector<Json> watched(const Result& r, const std::string& path) {
    std::vector<Json> found;
    for (const auto& l : r.lines)
        if (l.value("path", "") == path) found.push_back(l);
    return found;
}

// An empty script gives a run without input. The file lives in dir, so dir has to outlast the run.
std::string emptyScript(const ys::test::TempDir& dir) {
    const auto file = dir / "in.jsonl";
    ys::test::writeFile(file, "");
    return file.string();
}

TEST(ScriptedRun, PrintsAWatchedFieldAtTheStartAndWhenATapChangesIt) {
    RunOptions options;
    options.scene = "Tap";
    options.input = kTapScript;
    options.watch = {"Canvas/Panel:UiRect.sizeDelta", "Panel:transform.localPosition"};
    const Result r = run(options, kUi);
    ASSERT_EQ(r.code, 0) << r.err;

    // Keys in the order t, path, value: lines compare as text.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              R"({"t":0.0,"path":"Canvas/Panel:UiRect.sizeDelta","value":[10.0,10.0]})");
    const auto size = watched(r, "Canvas/Panel:UiRect.sizeDelta");
    ASSERT_EQ(size.size(), 2u) << r.out;
    // The tap at the centre presses in frame 30 (0.5 s) and releases in frame 31, where the
    // button fires; the miss at 0.25 s changes nothing.
    EXPECT_EQ(size[1]["value"], Json({40.0, 24.0}));
    // Frame 31 at 60 frames a second is 31 / 60 = 0.51666..., printed with four decimals.
    EXPECT_DOUBLE_EQ(size[1]["t"].get<double>(), 0.5167);

    const auto position = watched(r, "Panel:transform.localPosition");
    // Just the line from the start: a watched value that stays the same is not repeated.
    ASSERT_EQ(position.size(), 1u);
    EXPECT_EQ(position[0]["value"], Json({0.0, 400.0, 0.0}));
}

TEST(ScriptedRun, WatchesInactiveObjectsTheStoreAndTheLog) {
    ys::test::TempDir dir;
    {
        // Fills the store the run will open. The handle lives in a block of its own, so it is gone
        // before the run starts on the same file.
        auto store = Store::open(dir / "store.db");
        store->setInt("Coin", 250);
        store->setFloat("LootMultiplier", 1.1f);
        store->setString("yuklenenLevel", "Level3");
    }
    RunOptions options;
    options.scene = "Watch";
    options.input = emptyScript(dir);
    // Long enough for the pulses at 31 / 60 s and 61 / 60 s, and over before another half second
    // brings a third.
    options.until = 1.1;
    options.watch = {"Canvas/Win:Text.text",
                     "Win:active",
                     "store:Coin",
                     "store:LootMultiplier",
                     "store:yuklenenLevel",
                     "store:FirstOpened",
                     "Heart:Pulser.peakScale",
                     "log"};
    const Result r = run(options, kCli, dir.path().string());
    ASSERT_EQ(r.code, 0) << r.err;
    // The lines for time 0 follow the order of options.watch. A store key that was never set, such
    // as FirstOpened, is still reported, as null.
    const std::vector<std::string> expected = {
        R"({"t":0.0,"path":"Canvas/Win:Text.text","value":"Level 3"})",
        R"({"t":0.0,"path":"Win:active","value":false})",
        R"({"t":0.0,"path":"store:Coin","value":250})",
        R"({"t":0.0,"path":"store:LootMultiplier","value":1.1})",
        R"({"t":0.0,"path":"store:yuklenenLevel","value":"Level3"})",
        R"({"t":0.0,"path":"store:FirstOpened","value":null})",
        // A float field as it reads, not 1.399999976158142.
        R"({"t":0.0,"path":"Heart:Pulser.peakScale","value":1.4})",
        // The pulse's wait starts in the first frame, at 1/60 s.
        R"({"t":0.5167,"path":"log","value":"Heart: pulse 1"})",
        R"({"t":1.0167,"path":"log","value":"Heart: pulse 2"})",
    };
    std::vector<std::string> printed;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) printed.push_back(line);
    // Compared as text and not as parsed JSON, so a change in key order or in the way numbers are
    // written shows up.
    EXPECT_EQ(printed, expected);
}

TEST(ScriptedRun, LogLinesStayOffTheOutputUnlessLogIsWatched) {
    ys::test::TempDir dir;
    RunOptions options;
    options.scene = "Watch";
    options.input = emptyScript(dir);
    options.until = 0.6;
    options.watch = {"Heart:Pulser.pulses"};
    const Result r = run(options, kCli);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("Heart: pulse")));
    EXPECT_THAT(r.err, HasSubstr("Heart: pulse 1"));
    // One line for the start and one for the first pulse, which shows that the pulse did happen
    // although the output holds no log line.
    EXPECT_EQ(watched(r, "Heart:Pulser.pulses").size(), 2u) << r.out;
}

TEST(ScriptedRun, TheSameRunPrintsTheSameLines) {
    RunOptions options;
    options.scene = "Tap";
    options.input = kTapScript;
    options.watch = {"Canvas/Panel:UiRect.sizeDelta", "log"};
    options.until = 0.6;
    // Two separate runs have to agree to the byte, times included.
    EXPECT_EQ(run(options, kUi).out, run(options, kUi).out);
}

// One run that must be refused. The fields other than message are the input, normally with a
// single mistake in it.
struct BadRun {
    const char* name;
    std::string scene;
    std::string script;
    std::string watch;
    // Needs to be only a part of the error text, so path prefixes can be left out.
    std::string message;
};
void PrintTo(const BadRun& c, std::ostream* os) {
    *os << c.name;
}

class ScriptedRunErrors : public ::testing::TestWithParam<BadRun> {};

TEST_P(ScriptedRunErrors, ExitWithOneAndAClearMessageBeforeTheFirstFrame) {
    ys::test::TempDir dir;
    const auto script = dir / "in.jsonl";
    ys::test::writeFile(script, GetParam().script);
    RunOptions options;
    options.scene = GetParam().scene;
    options.input = script.string();
    options.watch = {GetParam().watch};
    const Result r = run(options, kCli);
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr(GetParam().message));
    // The watched values at time 0 would be the first output, so an empty output shows that the
    // check came before them.
    EXPECT_EQ(r.out, "") << "nothing is reported from a run that cannot start";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedRunErrors,
    ::testing::Values(
        BadRun{"bad_line", "Watch", "{\"t\":0,\"tap\":[0.5,0.5]}\n\n{\"t\":1,\"tap\":\"here\"}\n",
               "Win:active", "in.jsonl:3: \"tap\" must be a viewport point"},
        BadRun{"unknown_scene", "Nowhere", "", "Win:active", "cannot open scene \"Nowhere\""},
        BadRun{"unknown_type", "Watch", "", "Heart:GunParent.currentPower",
               "no component type \"GunParent\""},
        BadRun{"unknown_field", "Watch", "", "Heart:Pulser.pulse", "Pulser has no field \"pulse\""},
        BadRun{"no_colon", "Watch", "", "Heart.Pulser.pulses", "expected OBJECT:Component.field"},
        BadRun{"no_store_key", "Watch", "", "store:", "expected a store key"},
        BadRun{"no_object", "Watch", "", "Player:Pulser.pulses",
               "\"Player:Pulser.pulses\": scene \"Watch\" has no object \"Player\""},
        BadRun{"no_child", "Watch", "", "Canvas/Lose:active", "has no object \"Canvas/Lose\""},
        BadRun{"child_is_not_a_root", "Watch", "", "Win/Canvas:active", "has no object \"Win/Canvas\""},
        BadRun{"no_component", "Watch", "", "Canvas/Win:Pulser.pulses",
               "\"Canvas/Win:Pulser.pulses\": \"Canvas/Win\" has no Pulser component"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ScriptedRun, TheRunCommandReadsItsOptionsAndRunsAfterParsing) {
    CLI::App cli;
    CommonOptions common;
    cli.add_option("--assets", common.assets);
    std::ostringstream out;
    std::ostringstream err;
    // Parsing only stores the work here; nothing runs until action() is called. The command is
    // handed common, out and err from this scope, so they have to stay alive until then.
    std::function<int()> action;
    addRunCommand(cli, common, out, err, action);
    const std::vector<std::string> args = {"yearshot", "--assets", kUi,       "run",       "--scene", "Tap",
                                           "--input",  kTapScript, "--watch", "Go:active", "--until", "0.1"};
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    cli.parse(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(action);
    EXPECT_EQ(action(), 0) << err.str();
    // The value does not change within 0.1 s, so the line from the start is the whole output.
    EXPECT_EQ(out.str(), "{\"t\":0.0,\"path\":\"Go:active\",\"value\":true}\n");
}

// ---- The recording header ----------------------------------------------------------------------

Result runScript(const ys::test::TempDir& dir, const std::string& script, RunOptions options,
                 std::optional<std::uint64_t> seed = std::nullopt, const std::string& assets = {}) {
    // The file name is fixed because the tests look for it in error messages and notes. options is
    // a copy, so setting the input leaves the caller's set free for the next run.
    const auto file = dir / "session.jsonl";
    ys::test::writeFile(file, script);
    options.input = file.string();
    CommonOptions common;
    common.assets = assets;
    common.seed = seed;
    std::ostringstream out;
    std::ostringstream err;
    Result r{runScripted(common, options, out, err), out.str(), {}, err.str()};
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) r.lines.push_back(Json::parse(line));
    return r;
}

TEST(RecordingHeader, GivesTheSeedAndSceneTheCommandLineLeavesOutAndAFlagGivenWins) {
    ys::test::TempDir dir;
    // The Demo's spawner places its spawns by the seed.
    const std::string steps = "{\"t\":0.2,\"tap\":[0.5,0.5]}\n";
    RunOptions options;
    options.watch = {"log", "Shuttle:transform.position"};
    options.until = 1.5;
    // Only this copy names the scene. The runs that use options itself have to get it from the
    // header.
    RunOptions demo = options;
    demo.scene = "Demo";
    const Result five = runScript(dir, steps, demo, 5);
    const Result six = runScript(dir, steps, demo, 6);
    ASSERT_EQ(five.code, 0) << five.err;
    // If both seeds gave the same output, the comparisons below would pass whichever seed was
    // used.
    ASSERT_NE(five.out, six.out) << "the seed must show";

    // The "future" key is one the reader does not know. It has to be passed over without an error
    // or a note.
    const std::string header = "# recording: {\"scene\":\"Demo\",\"seed\":5,\"future\":[1]}\n";
    const Result fromHeader = runScript(dir, header + steps, options);
    ASSERT_EQ(fromHeader.code, 0) << fromHeader.err;
    EXPECT_EQ(fromHeader.out, five.out);
    EXPECT_THAT(fromHeader.err, ::testing::Not(HasSubstr("note")));

    const Result flagWins = runScript(dir, header + steps, options, 6);
    ASSERT_EQ(flagWins.code, 0) << flagWins.err;
    EXPECT_EQ(flagWins.out, six.out);
    EXPECT_THAT(flagWins.err, HasSubstr("yearshot: note: \"" + (dir / "session.jsonl").string() +
                                        "\" was recorded with seed 5; playing with the command line's "
                                        "--seed 6\n"));
    // The flag's own value is no disagreement.
    EXPECT_THAT(runScript(dir, header + steps, options, 5).err, ::testing::Not(HasSubstr("note")));
}

TEST(RecordingHeader, GivesTheScreenTheScriptsPointsWereMadeOn) {
    ys::test::TempDir dir;
    // 0.1 of the height above the centre: on the button of a square screen, beside it on a tall one.
    const std::string script =
        "# recording: {\"scene\":\"Tap\",\"width\":1080,\"height\":1080}\n{\"t\":0.1,\"tap\":[0.5,0.6]}\n";
    RunOptions options;
    options.watch = {"Canvas/Panel:UiRect.sizeDelta"};
    options.until = 0.5;
    const Result recorded = runScript(dir, script, options, std::nullopt, kUi);
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    EXPECT_EQ(watched(recorded, "Canvas/Panel:UiRect.sizeDelta").size(), 2u)
        << "the tap hit: " << recorded.out;

    // The width repeats the header's, so the height is the one value left to disagree about.
    options.width = 1080;
    options.height = 1920;
    const Result given = runScript(dir, script, options, std::nullopt, kUi);
    ASSERT_EQ(given.code, 0) << given.err;
    EXPECT_EQ(watched(given, "Canvas/Panel:UiRect.sizeDelta").size(), 1u) << "the tap missed: " << given.out;
    EXPECT_THAT(given.err, HasSubstr("was recorded with height 1080; playing with the command line's "
                                     "--height 1920\n"));
}

TEST(RecordingHeader, AMalformedOneIsAOneLineErrorBeforeAnythingRuns) {
    // A width of 0 already fails the rule for whole numbers from 1, while 9000 passes that and is
    // stopped by the range of 16 to 8192, hence the two different messages.
    const struct {
        const char* header;
        const char* says;
    } cases[] = {
        {R"(# recording: {"scene":"Tap",)",
         R"(the recording header must be a JSON object after "# recording:", got "{\"scene\":\"Tap\",")"},
        {R"(# recording: ["Tap"])",
         R"(the recording header must be a JSON object after "# recording:", got "[\"Tap\"]")"},
        {"# recording:", R"(the recording header must be a JSON object after "# recording:", got "")"},
        // The line's own bytes are quoted as a JSON string, so a control character cannot break the line.
        {"# recording: {\x1e}",
         R"(the recording header must be a JSON object after "# recording:", got "{\u001e}")"},
        // Without its space the marker is still a header, checked rather than skipped.
        {R"(# recording:{"seed":-1})",
         R"(the recording header's "seed" must be a whole number from 0, got -1)"},
        {R"(# recording: {"seed":7.0})",
         R"(the recording header's "seed" must be a whole number from 0, got 7.0)"},
        {R"(# recording: {"seed":"7"})",
         R"(the recording header's "seed" must be a whole number from 0, got "7")"},
        {R"(# recording: {"scene":3})", R"(the recording header's "scene" must be a scene name, got 3)"},
        {R"(# recording: {"scene":""})", R"(the recording header's "scene" must be a scene name, got "")"},
        {R"(# recording: {"width":0})",
         R"(the recording header's "width" must be a whole number of pixels from 1, got 0)"},
        {R"(# recording: {"height":480.5})",
         R"(the recording header's "height" must be a whole number of pixels from 1, got 480.5)"},
        {R"(# recording: {"width":9000})",
         R"(the recording header's "width" must be from 16 to 8192 pixels, got 9000)"},
    };
    for (const auto& c : cases) {
        ys::test::TempDir dir;
        RunOptions options;
        // The scene is given here so that the header is the only reason left to fail.
        options.scene = "Tap";
        // The header line ends in a carriage return and line feed. Since the message is compared
        // in full, a carriage return left in the quoted text would fail the test.
        const Result r = runScript(dir, std::string(c.header) + "\r\n{\"t\":0.1,\"tap\":[0.5,0.5]}\n",
                                   options, std::nullopt, kUi);
        EXPECT_EQ(r.code, 1) << c.header;
        EXPECT_EQ(r.err, "yearshot: " + (dir / "session.jsonl").string() + ":1: " + c.says + "\n")
            << c.header;
        EXPECT_EQ(r.out, "") << c.header;
    }
}

TEST(RecordingHeader, NoSceneFromEitherIsAUsageError) {
    ys::test::TempDir dir;
    // No header at all, a header without a scene, and an ordinary comment that must not be taken
    // for a header.
    for (const char* script :
         {"{\"t\":0.1,\"tap\":[0.5,0.5]}\n", "# recording: {\"seed\":3}\n", "# a comment, not a header\n"}) {
        const Result r = runScript(dir, script, RunOptions{}, std::nullopt, kUi);
        // Code 2 is for a command line that lacks something; a broken script or scene gives 1.
        EXPECT_EQ(r.code, 2) << script;
        EXPECT_THAT(r.err, HasSubstr("run needs --scene")) << script;
    }
}

TEST(ScriptedRun, AMissingScriptIsAnError) {
    RunOptions options;
    options.scene = "Tap";
    // The scene itself exists in kUi, so the unreadable script is what stops the run.
    options.input = kCli + "/no-such-script.jsonl";
    const Result r = run(options, kUi);
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("cannot read the input script"));
}

}  // namespace
}  // namespace ys::app
