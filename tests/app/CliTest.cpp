/*
 * Drives the command line in process and checks the exit code, standard output and standard error
 * of its commands. The yearshot() helper turns a list of words into argc and argv for app::runCli
 * and collects the results, which the tests compare whole, by substring or line by line. State
 * passes from one call to the next through files in a temporary directory, such as the store,
 * input scripts, settings and pictures. A few tests go beneath the command line to the
 * text-to-store conversion, the table of remote setting keys and the component registry, and
 * compare those with the text that users see.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/Cli.h"
#include "app/RemoteSettingKeys.h"
#include "app/StoreValueText.h"
#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/render/Image.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldTable.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// In these tests code is 0 for success, 1 for a well-formed command that could not do its work,
// and 2 for arguments that are refused as bad usage.
struct Result {
    int code = 0;
    std::string out;
    std::string err;
};

// The program name goes in first, as argv[0], so callers pass only the words that follow it. Both
// streams are string streams, so the command's output never reaches the test's own terminal.
Result yearshot(std::vector<std::string> args) {
    args.insert(args.begin(), "yearshot");
    std::vector<const char*> argv;
    // These pointers refer into args, so args must not grow or change between here and the return
    // of runCli.
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int code = app::runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

/// Environment variables set (or, given null, unset) for its lifetime, then put back.
class ScopedEnv {
  public:
    // Changes the environment of the whole process, which runCli shares because it runs in
    // process. Name each variable once: a second entry would save the value set by the first, and
    // the destructor would put that one back last.
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied before set() runs, since setenv may invalidate the pointer
            // that getenv returned. nullopt records that the variable was not set, which is
            // different from being set to an empty string.
            saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            set(name, value);
        }
    }
    ~ScopedEnv() {
        // A variable that did not exist before is unset again, not left behind as an empty string.
        for (const auto& [name, value] : saved_) set(name.c_str(), value ? value->c_str() : nullptr);
    }
    // A copy would restore the same variables a second time, perhaps after other code had changed
    // them.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    static void set(const char* name, const char* value) {
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

/// An input script for `yearshot run`, written into `dir`.
std::string scriptFile(const test::TempDir& dir, const std::string& text) {
    // The name is fixed, so a directory holds one script at a time. A test that needs two
    // different scripts at once needs two directories.
    const std::string file = (dir.path() / "script.jsonl").string();
    test::writeFile(file, text);
    return file;
}

// Splits at newlines and drops them. A final newline adds no empty last entry, so "a\nb\n" gives
// two lines and empty text gives none, while a blank line in the middle counts as an entry. Tests
// rely on this when they count errors or rows.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// YEARSHOT_VERSION is a string literal from the build and is joined to the text before it at
// compile time, so the printed version must match the one the tests were built with.
TEST(Cli, VersionAndHelp) {
    const Result version = yearshot({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_THAT(version.out, HasSubstr("yearshot " YEARSHOT_VERSION));
    const Result help = yearshot({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.out, HasSubstr("check"));
}

// Bad usage exits with 2 and points to --help. The type "bool" in a store set belongs here, while
// a bad value for a known type, such as "lots" for an int, exits with 1 in StoreSetGetAndDump.
// Since this test writes no x.jsonl, the last case has to be refused for its quality name without
// the script being there.
TEST(Cli, BadUsageExitsTwoWithAShortMessage) {
    test::TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"frobnicate"},
        {"--seed", "many"},
        {"--data-dir", dir.path().string(), "store", "set", "Coin", "bool", "1"},
        {"--data-dir", dir.path().string(), "store", "get"},
        {"--data-dir", dir.path().string(), "store"},
        {"play", "--headless", "--quality", "medium"},
        {"run", "--scene", "Level1", "--input", "x.jsonl", "--quality", "best"},
    };
    for (const auto& args : cases) {
        const Result r = yearshot(args);
        EXPECT_EQ(r.code, 2) << args.front();
        EXPECT_THAT(r.err, HasSubstr("--help")) << args.front();
    }
}

// Each command is a separate runCli call, so a value that get or dump prints must have reached the
// data directory in an earlier call. The dump has one line per key, with key, type and value
// parted by tabs, and its order is left open.
TEST(Cli, StoreSetGetAndDump) {
    test::TempDir dir;
    const std::string data = dir.path().string();
    EXPECT_EQ(yearshot({"--data-dir", data, "store", "set", "Coin", "int", "250"}).code, 0);
    EXPECT_EQ(yearshot({"--data-dir", data, "store", "set", "LootMultiplier", "float", "1.1"}).code, 0);
    EXPECT_EQ(yearshot({"--data-dir", data, "store", "set", "yuklenenLevel", "string", "Level3"}).code, 0);

    EXPECT_EQ(yearshot({"--data-dir", data, "store", "get", "Coin"}).out, "250\n");
    const Result dump = yearshot({"--data-dir", data, "store", "dump"});
    EXPECT_EQ(dump.code, 0);
    EXPECT_THAT(lines(dump.out),
                ::testing::UnorderedElementsAre("Coin\tint\t250", "LootMultiplier\tfloat\t1.1",
                                                "yuklenenLevel\tstring\tLevel3"));

    // A missing key is a failure with exit code 1, not an empty value with exit code 0, so that a
    // script can tell the two apart.
    const Result missing = yearshot({"--data-dir", data, "store", "get", "Nothing"});
    EXPECT_EQ(missing.code, 1);
    const Result bad = yearshot({"--data-dir", data, "store", "set", "Coin", "int", "lots"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_FALSE(bad.err.empty());
    EXPECT_EQ(yearshot({"--data-dir", data, "store", "get", "Coin"}).out, "250\n")
        << "a refused write changes nothing";
}

TEST(StoreValueText, StoresTypedValues) {
    auto store = Store::openInMemory();
    std::string error;
    // The first two values are the exact ends of the 32-bit int range, which must be accepted. The
    // next step outward on either side is refused in the test below.
    ASSERT_TRUE(app::setFromText(*store, "a", "int", "-2147483648", error)) << error;
    ASSERT_TRUE(app::setFromText(*store, "b", "int", "2147483647", error)) << error;
    ASSERT_TRUE(app::setFromText(*store, "c", "float", "1.5e3", error)) << error;
    ASSERT_TRUE(app::setFromText(*store, "d", "string", "12", error)) << error;
    EXPECT_EQ(store->getInt("a"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->getInt("b"), std::numeric_limits<int>::max());
    EXPECT_EQ(store->getFloat("c"), 1500.0f);
    EXPECT_EQ(store->getString("d"), "12");
    // The text "12" was stored as a string, and reading it as an int gives the fallback -1 rather
    // than 12: the stored type counts, not what the text looks like.
    EXPECT_EQ(store->getInt("d", -1), -1);
}

// A refused value must leave the stored one alone, and the error must quote the text as it was
// given. The old value is a string while most cases ask for an int or a float, so a conversion
// that wrote first and checked later would show up.
TEST(StoreValueText, RejectsBadInputAndKeepsTheOldValue) {
    struct Case {
        const char* type;
        const char* text;
        const char* error;
    };
    // Number syntax and range are reported apart: 2147483648 is one more than the largest int and
    // is out of range, while "12abc" is not a whole number at all. The whole text has to be used,
    // so a leading space or a trailing letter is refused. 1e40 is past the largest float, about
    // 3.4e38, and nan and inf are refused because they are not finite.
    const Case cases[] = {
        {"int", "2147483648", "\"2147483648\" is out of range for an int (-2147483648 to 2147483647)"},
        {"int", "-2147483649", "\"-2147483649\" is out of range for an int (-2147483648 to 2147483647)"},
        {"int", "12abc", "\"12abc\" is not a whole number"},
        {"int", "1.5", "\"1.5\" is not a whole number"},
        {"int", "", "\"\" is not a whole number"},
        {"int", " 3", "\" 3\" is not a whole number"},
        {"float", "fast", "\"fast\" is not a number"},
        {"float", "1.5x", "\"1.5x\" is not a number"},
        {"float", "", "\"\" is not a number"},
        {"float", "1e40", "\"1e40\" is out of range for a 32-bit float"},
        {"float", "nan", "\"nan\" is not a finite number"},
        {"float", "inf", "\"inf\" is not a finite number"},
        {"bool", "true", "unknown type \"bool\" (expected int, float or string)"},
        {"", "1", "unknown type \"\" (expected int, float or string)"},
    };
    auto store = Store::openInMemory();
    store->setString("key", "before");
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(app::setFromText(*store, "key", c.type, c.text, error)) << c.type << " " << c.text;
        EXPECT_EQ(error, c.error) << c.type << " '" << c.text << "'";
        EXPECT_EQ(store->getString("key"), "before");
    }
}

// Text from a dump must give back the same 32 bits when it is set again, so the printed form needs
// enough digits to tell neighbouring floats apart.
TEST(StoreValueText, ADumpedFloatIsSetBackBitExact) {
    // The values cover a sum with rounding error, negative zero, both ends of the range, and the
    // smallest subnormal and normal numbers. 16777217 is 2^24 + 1, which a float cannot hold, so
    // the literal itself already becomes 16777216.
    const float values[] = {
        1.1f + 0.1f,
        0.1f,
        -0.0f,
        16777217.0f,
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
    };
    auto store = Store::openInMemory();
    for (const float value : values) {
        store->setFloat("value", value);
        std::string dumped;
        // Reads the value in the text form that Store::all gives its entries; getFloat would skip
        // the conversion to text that this test is about.
        for (const Store::Entry& e : store->all())
            if (e.key == "value") dumped = e.value;
        std::string error;
        ASSERT_TRUE(app::setFromText(*store, "copy", "float", dumped, error)) << dumped << ": " << error;
        // Compares bits because == calls -0.0f and 0.0f equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store->getFloat("copy")), std::bit_cast<std::uint32_t>(value))
            << dumped;
    }
}

// The reason that setFromText gives goes to standard error behind "yearshot: ", and standard
// output stays empty, so a pipe reading it gets no error text.
TEST(Cli, StoreSetPrintsWhyAValueIsRefused) {
    test::TempDir dir;
    const std::string data = dir.path().string();
    const Result r = yearshot({"--data-dir", data, "store", "set", "LootMultiplier", "float", "1e40"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "yearshot: \"1e40\" is out of range for a 32-bit float\n");
    EXPECT_EQ(r.out, "");
}

TEST(Cli, EventsListsTheOutboxOldestFirst) {
    test::TempDir dir;
    {
        // The block ends the outbox and then the store before the command opens the same file. The
        // outbox is declared second because it refers to the store and so has to be destroyed
        // first.
        auto store = Store::open(dir.path() / "store.db");
        EventOutbox outbox(*store);
        outbox.record("analytics", "levelStarted", {{"level", 1}});
        outbox.record("attribution", "trackEvent", {{"token", "abc123"}});
    }
    const Result all = yearshot({"--data-dir", dir.path().string(), "events"});
    ASSERT_EQ(all.code, 0);
    const auto rows = lines(all.out);
    ASSERT_EQ(rows.size(), 2u);
    // Checks the service, event and payload columns by substring, which leaves open what else the
    // row holds.
    EXPECT_THAT(rows[0], HasSubstr("analytics\tlevelStarted\t{\"level\":1}"));
    EXPECT_THAT(rows[1], HasSubstr("attribution\ttrackEvent"));
    const Result one = yearshot({"--data-dir", dir.path().string(), "events", "--service", "attribution"});
    EXPECT_EQ(lines(one.out).size(), 1u);
}

// The check carries on after an error: the one object in the fixture has a different mistake in
// each of its components 0 to 3, and all four are reported in that order. Each line gives the file
// and then a JSON pointer, where /objects/0/components/2/interval means the interval of the third
// component of the first object.
TEST(Cli, CheckReportsEveryErrorWithFileAndPointer) {
    test::TempDir dir;
    const std::string file = YEARSHOT_FIXTURES "/cli/Broken.json";
    const Result r = yearshot({"--data-dir", dir.path().string(), "check", file});
    EXPECT_EQ(r.code, 1);
    const auto errors = lines(r.err);
    // Has to be an ASSERT, since the lines below index up to errors[3].
    ASSERT_EQ(errors.size(), 4u) << r.err;
    EXPECT_THAT(errors[0], HasSubstr(file + ":/objects/0/components/0/type"));
    EXPECT_THAT(errors[0], HasSubstr("Blaster"));
    EXPECT_THAT(errors[1], HasSubstr(file + ":/objects/0/components/1/speedy"));
    EXPECT_THAT(errors[2], HasSubstr(file + ":/objects/0/components/2/interval"));
    EXPECT_THAT(errors[2], HasSubstr("\"two\""));
    EXPECT_THAT(errors[3], HasSubstr(file + ":/objects/0/components/3/prefab"));
    EXPECT_THAT(errors[3], HasSubstr("NoSuchTemplate"));
}

// With no paths given, the check goes through the shipped assets and also the data directory's
// remote settings, so the empty temporary directory keeps settings of the machine's user out of
// the result.
TEST(Cli, ShippedAssetsPassTheCheck) {
    test::TempDir dir;
    const Result r = yearshot({"--data-dir", dir.path().string(), "check"});
    EXPECT_EQ(r.code, 0) << r.err;
}

// 2 s at 60 frames a second make the 120 frames in the summary line. The second run uses the same
// data directory, so whatever the first one left there must not change what is printed.
TEST(Cli, HeadlessPlayRunsTheDemoAndSaysWhatItDid) {
    test::TempDir dir;
    const Result r = yearshot({"--data-dir", dir.path().string(), "--seed", "7", "play", "--headless",
                               "--scene", "Demo", "--seconds", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("pulse 1"));
    EXPECT_THAT(r.out, HasSubstr("spawned"));
    EXPECT_THAT(r.out, HasSubstr("Demo: 120 frames"));
    EXPECT_EQ(r.out, yearshot({"--data-dir", dir.path().string(), "--seed", "7", "play", "--headless",
                               "--scene", "Demo", "--seconds", "2"})
                         .out)
        << "the same seed plays the same run";
}

// The command is well formed and only the name is unknown, so the exit code is 1 and not 2.
TEST(Cli, PlayRefusesAnUnknownScene) {
    test::TempDir dir;
    const Result r =
        yearshot({"--data-dir", dir.path().string(), "play", "--headless", "--scene", "Nowhere"});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("Nowhere"));
}

// An absolute path, a relative one and one with backslashes are each refused by both commands,
// with a message that explains the rule instead of a plain "not found". The script is empty
// because no frame is meant to run.
TEST(Cli, ASceneGivenAsAPathIsToldThatScenesAreNamedByName) {
    test::TempDir dir;
    test::writeFile(dir / "in.jsonl", "");
    for (const char* scene : {"/etc/passwd", "../scenes/Level1", "scenes\\Level1"}) {
        const Result play =
            yearshot({"--data-dir", dir.path().string(), "play", "--headless", "--scene", scene});
        const Result run = yearshot({"--data-dir", dir.path().string(), "run", "--scene", scene, "--input",
                                     (dir / "in.jsonl").string()});
        for (const Result& r : {play, run}) {
            EXPECT_EQ(r.code, 1) << scene;
            EXPECT_THAT(r.err, HasSubstr(std::string("cannot open scene \"") + scene +
                                         "\": scenes are named by name, such as \"Level1\", not by path"));
        }
    }
}

// A watch is written as object path, colon, component, dot, field. The first line holds the value
// at time 0, and after that a line appears only when the value changes, so 2 s of frames give
// three lines. The next pulse would come near 2.27 s, after the end.
TEST(Cli, RunPrintsWatchedFieldsAsTheyChange) {
    test::TempDir dir;
    const std::string script = scriptFile(dir, "# nothing pressed\n");
    const Result r = yearshot(
        {"run", "--scene", "Demo", "--input", script, "--watch", "Heart:Pulser.pulses", "--until", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The start value, then a pulse every 0.75 s from the first frame (1/60 s) on.
    EXPECT_THAT(lines(r.out),
                ::testing::ElementsAre(R"({"t":0.0,"path":"Heart:Pulser.pulses","value":0})",
                                       R"({"t":0.7667,"path":"Heart:Pulser.pulses","value":1})",
                                       R"({"t":1.5167,"path":"Heart:Pulser.pulses","value":2})"));

    struct Bad {
        const char* watch;
        const char* message;
    };
    // One case for each part of a watch that can be wrong: the field, the object, and the
    // component on an object that does exist. The message has to name the part that failed.
    const Bad bad[] = {
        {"Heart:Pulser.nothing", "nothing"},
        {"Hart:Pulser.pulses", "no object \"Hart\""},
        {"Heart/Orbit:Pulser.pulses", "\"Heart/Orbit\" has no Pulser component"},
    };
    for (const Bad& b : bad) {
        const Result refused = yearshot({"run", "--scene", "Demo", "--input", script, "--watch", b.watch});
        EXPECT_EQ(refused.code, 1) << b.watch;
        EXPECT_THAT(refused.err, HasSubstr(b.message)) << b.watch;
    }
}

// Equal seeds and scripts must give equal output to the byte. The comparison with seed 6 is needed
// too, since a run that ignored the seed would pass the first check.
TEST(Cli, ARunIsTheSameForTheSameScriptAndSeed) {
    test::TempDir dir;
    // The inputs all fall inside the 2 s run: a tap at 0.2 s, a drag from 0.4 s to 0.9 s, and a
    // key at 1 s.
    const std::string script =
        scriptFile(dir,
                   "{\"t\":0.2,\"tap\":[0.5,0.5]}\n"
                   "{\"t\":0.4,\"drag\":{\"from\":[0.0,0.5],\"to\":[1.0,0.5],\"duration\":0.5}}\n"
                   "{\"t\":1.0,\"key\":\"L\"}\n");
    const auto runWithSeed = [&](const char* seed) {
        return yearshot({"--seed", seed, "run", "--scene", "Demo", "--input", script, "--watch", "log",
                         "--watch", "Shuttle:transform.position", "--until", "2"});
    };
    const Result first = runWithSeed("5");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr(R"("path":"log","value":"Spawner: spawned)"));
    EXPECT_EQ(first.out, runWithSeed("5").out);
    EXPECT_NE(first.out, runWithSeed("6").out) << "the spawner's places come from the seed";
}

TEST(Cli, RunAndPlayWritePicturesOffscreen) {
    test::TempDir dir;
    const std::string script = scriptFile(dir, "");
    const std::string shot = (dir.path() / "run.png").string();
    const Result run = yearshot({"run", "--scene", "Showcase", "--input", script, "--until", "0.5",
                                 "--screenshot", shot, "--at", "0.25"});
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_TRUE(std::filesystem::exists(shot));
    // A small lower limit on the size, so that an empty or cut-off file does not count as a
    // picture.
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);

    // The test does not create this folder itself; the command has to do so, or the directory
    // iterator below throws.
    const std::string series = (dir.path() / "series").string();
    const Result play =
        yearshot({"--data-dir", dir.path().string(), "play", "--headless", "--scene", "Showcase", "--seconds",
                  "1", "--screenshot-dir", series, "--every", "0.5"});
    ASSERT_EQ(play.code, 0) << play.err;
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(series))
        if (entry.path().extension() == ".png") ++pictures;
    // A picture every 0.5 s in a 1 s run gives one at 0.5 s and one at the end. There is none at
    // time 0, and the one that falls on the end is still written.
    EXPECT_EQ(pictures, 2) << "at 0.5 s and 1 s";
}

// Compares the bytes of the PNG files, so the encoder as well as the renderer has to give the same
// result for the same frame.
TEST(Cli, TheQualityFlagReachesThePictures) {
    test::TempDir dir;
    const std::string script = scriptFile(dir, "");
    const auto picture = [&](const std::string& quality, const std::string& name) {
        const std::string shot = (dir.path() / name).string();
        const Result run =
            yearshot({"run", "--scene", "Showcase", "--input", script, "--until", "0.5", "--width", "270",
                      "--height", "480", "--screenshot", shot, "--at", "0.25", "--quality", quality});
        EXPECT_EQ(run.code, 0) << run.err;
        std::ifstream in(shot, std::ios::binary);
        // The empty braces make the end-of-stream iterator. A file that cannot be opened reads as
        // an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string low = picture("low", "low.png");
    // Two missing pictures would both read as empty and compare equal, so the first has to hold
    // something before the comparisons mean anything.
    ASSERT_FALSE(low.empty());
    EXPECT_EQ(picture("low", "again.png"), low) << "the same frame at the same tier";
    EXPECT_NE(picture("high", "high.png"), low) << "multisampled edges and softer shadows";
}

TEST(Cli, ARunTakesAScreenSizeForItsPicturesAndItsTaps) {
    test::TempDir dir;
    const std::string script = scriptFile(dir, "{\"t\":0.2,\"tap\":[0.5,0.5]}\n");
    const std::string shot = (dir.path() / "wide.png").string();
    const Result r = yearshot({"run", "--scene", "Showcase", "--input", script, "--width", "640", "--height",
                               "360", "--until", "0.5", "--screenshot", shot, "--at", "0.25"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Loads the picture back, so the size is that of the decoded image and not just what the
    // command was told. A wide format is asked for, which would also show width and height
    // swapped.
    const std::optional<Image> image = loadImage(shot);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 360);
    // A width of 0 is refused as bad usage, with exit code 2, before any picture is due.
    EXPECT_EQ(yearshot({"run", "--scene", "Showcase", "--input", script, "--width", "0"}).code, 2);
}

// Each text is valid JSON with one entry the check must refuse, under the name of the engine's own
// data file. Where the expected text ends in a colon and a space, the pointer has to stop at that
// entry and not at something deeper inside it.
TEST(Cli, CheckReadsTheEngineDataFilesToo) {
    test::TempDir dir;
    struct Case {
        const char* file;
        const char* text;
        const char* pointer;
    };
    const Case cases[] = {
        {"physics.json", R"({"ignore": [[7, 40]]})", ":/ignore/0: "},
        {"materials.json", R"({"Gate": {"colour": [1, 0, 0]}})", ":/Gate/colour"},
        {"remote-settings.json", R"({"ForwardSpeed": {"value": 4}})", "ForwardSpeed"},
        {"settings.json", R"({"attribution": {"milestones": {"10": 10}}})", ":/attribution/milestones/10: "},
    };
    for (const Case& c : cases) {
        const std::string file = (dir.path() / c.file).string();
        test::writeFile(file, c.text);
        const Result r = yearshot({"--data-dir", dir.path().string(), "check", file});
        EXPECT_EQ(r.code, 1) << c.file;
        EXPECT_THAT(r.err, HasSubstr(c.pointer)) << c.file << ": " << r.err;
    }
}

// The four commands must share one message and print nothing to standard output, so that an
// unreadable store cannot be mistaken for an empty one.
TEST(Cli, StoreCommandsFailWithOneMessageWhenTheStoreCannotBeOpened) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "store.db");  // a folder where the file should be
    const std::string data = dir.path().string();
    const std::vector<std::vector<std::string>> commands = {
        {"store", "dump"}, {"store", "get", "Coin"}, {"store", "set", "Coin", "int", "5"}, {"events"}};
    // Must stay alive through the loop, since it collects the log for as long as it exists.
    const log::Capture storeLog;  // the store's own line says why, on the log
    for (const auto& command : commands) {
        std::vector<std::string> args = {"--data-dir", data};
        args.insert(args.end(), command.begin(), command.end());
        const Result r = yearshot(args);
        EXPECT_EQ(r.code, 1) << command[0] << " " << command.back();
        EXPECT_EQ(r.err, "yearshot: the store in \"" + data + "\" cannot be opened\n") << command.back();
        EXPECT_EQ(r.out, "") << command.back();
    }
}

// A misspelt service would otherwise look just like a service without events. The list in the
// message is compared in full, so a new service means a change here as well.
TEST(Cli, EventsOfAnUnknownServiceNameTheServicesThatExist) {
    test::TempDir dir;
    const Result r = yearshot({"--data-dir", dir.path().string(), "events", "--service", "adverts"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(
        r.err,
        "yearshot: no service \"adverts\"; the services are ads, analytics, attribution, crash, haptics, "
        "social\n");
    const Result known = yearshot({"--data-dir", dir.path().string(), "events", "--service", "haptics"});
    EXPECT_EQ(known.code, 0) << "a known service with no events yet is no error";
    EXPECT_EQ(known.out, "");
}

// A file the user names must load, for each of the three commands, or the command stops before
// doing anything. The file in the data directory is optional, as the next test shows. The three
// cases are a missing file, text that is not JSON, and valid JSON whose root is a list.
TEST(Cli, ARemoteSettingsFileNamedOnTheCommandLineMustLoad) {
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* contents;  // null: no file
        const char* reason;
    };
    const Case cases[] = {
        {"missing.json", nullptr, "no such file"},
        {"broken.json", R"({"ForwardSpeed": 4,)", "invalid JSON"},
        {"list.json", R"([{"ForwardSpeed": 4}])", "the root must be an object"},
    };
    const std::string script = scriptFile(dir, "");
    for (const Case& c : cases) {
        const std::string file = (dir.path() / c.name).string();
        if (c.contents != nullptr) test::writeFile(file, c.contents);
        // The first list spells out its type because the compiler deduces the element type of the
        // outer list from it; the bare braces that follow cannot supply one.
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"check"},
              {"run", "--scene", "Demo", "--input", script, "--watch", "log"},
              {"play", "--headless", "--scene", "Demo", "--seconds", "1"}}) {
            std::vector<std::string> args = {"--data-dir", dir.path().string(), "--remote-settings", file};
            args.insert(args.end(), command.begin(), command.end());
            const Result r = yearshot(args);
            EXPECT_EQ(r.code, 1) << c.name << " " << command[0];
            // The run case watches the log, which would print lines if the scene had started.
            EXPECT_EQ(r.out, "") << c.name << " " << command[0] << ": nothing runs";
            EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
            EXPECT_THAT(r.err, HasSubstr("yearshot: --remote-settings \"" + file + "\": " + c.reason));
        }
    }
}

// Neither the component's name nor the file's may turn up in the log, so that an ordinary first
// start shows no warning.
TEST(Cli, TheDataDirectorysOwnRemoteSettingsMayBeAbsentInSilence) {
    test::TempDir dir;
    const log::Capture log;
    const Result r = yearshot({"--data-dir", dir.path().string(), "check"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(log.countContaining("RemoteSettings"), 0);
    EXPECT_EQ(log.countContaining("remote-settings.json"), 0);
}

// Of the twelve keys, seven are wrong and five pass. A number key takes 2 as well as 2.5, and an
// int key takes a float only if it is whole, so UpgradeMode may be 2.0 but not 1.5. Booleans and
// numbers do not stand in for each other: 1 is refused for BannerOn and true for LocalAdsRevenue.
// A key the table does not know may hold a number, a string or a boolean, but Extra is refused for
// its null.
TEST(Cli, CheckReportsRemoteSettingsOfTheWrongKindWithFileAndPointer) {
    test::TempDir dir;
    const std::string file = (dir.path() / "remote-settings.json").string();
    test::writeFile(file, R"({
        "ForwardSpeed": "fast", "RewardMulti": 2, "UpgradeMode": 1.5, "InterSaniye": 45.0,
        "BannerOn": 1, "EndGameFail": false, "LevelIndex": {"Items": []}, "LocalAdsOutcome": "skipped",
        "LocalAdsRevenue": true, "LocalCrashDependencies": 3, "Studio/Note": "kept for later",
        "Extra": null})");
    const std::vector<std::string> expected = {
        file + ":/BannerOn: expected true or false, got 1",
        file + ":/Extra: expected a number, a string, true or false, got null",
        file + ":/ForwardSpeed: expected a number, got \"fast\"",
        file + ":/LevelIndex: expected a string, got {\"Items\":[]}",
        file + ":/LocalAdsRevenue: expected a number, got true",
        file + ":/LocalCrashDependencies: expected a string, got 3",
        file + ":/UpgradeMode: expected a whole number, got 1.5",
    };
    const Result named = yearshot({"--data-dir", dir.path().string(), "check", file});
    EXPECT_EQ(named.code, 1);
    EXPECT_THAT(lines(named.err), ::testing::UnorderedElementsAreArray(expected));

    // Without paths, the check reads the remote settings a run would: the data directory's copy.
    const Result all = yearshot({"--data-dir", dir.path().string(), "check"});
    EXPECT_EQ(all.code, 1);
    EXPECT_THAT(lines(all.err), ::testing::UnorderedElementsAreArray(expected));

    test::writeFile(file, R"({"ForwardSpeed": 4, "UpgradeMode": 2.0, "Studio/Note": "x"})");
    EXPECT_EQ(yearshot({"--data-dir", dir.path().string(), "check", file}).code, 0)
        << "whole floats are ints, ints are numbers, and unknown keys are the studio's own";
}

// Reads the keys and kinds out of the documentation and compares them with the table the check
// uses. A key that is added, removed or changed in kind needs the same change in both places, and
// in the count at the end.
TEST(Cli, TheCheckedRemoteSettingsAreTheDocumentedOnes) {
    // doc/settings.md's two tables of remote settings: | `Key` (, `Key` ...) | type | ...
    std::ifstream doc(YEARSHOT_SOURCE_DIR "/doc/settings.md");
    ASSERT_TRUE(doc);
    std::map<std::string, RemoteSettings::Kind> documented;
    const std::map<std::string, RemoteSettings::Kind> kinds = {{"number", RemoteSettings::Kind::Float},
                                                               {"int", RemoteSettings::Kind::Int},
                                                               {"bool", RemoteSettings::Kind::Bool},
                                                               {"text", RemoteSettings::Kind::String}};
    bool inRemote = false;
    for (std::string row; std::getline(doc, row);) {
        // Any other second-level heading ends the section. A "### " heading does not begin with
        // "## ", so subsections stay inside it.
        if (row.starts_with("## ")) inRemote = row == "## Remote settings";
        // A row of settings starts with a backquoted key, which passes over the heading and
        // divider rows of each table.
        if (!inRemote || !row.starts_with("| `")) continue;
        const auto cells = row.find('|', 1);
        const auto kindEnd = row.find('|', cells + 1);
        // Leaves out the bar and the single space on either side. In "| `A` | int | x" the bars
        // are at 0, 6 and 12, so this takes 12 - 6 - 3 = 3 characters from position 8, which is
        // "int".
        const std::string kind = row.substr(cells + 2, kindEnd - cells - 3);
        // Stops at a kind that is not in the list, before kinds.at() below could throw.
        ASSERT_TRUE(kinds.contains(kind)) << row;
        // Steps from one opening backquote to the next by way of the closing one, so a row may
        // name several keys of one kind. The limit keeps it to the first cell, as later cells may
        // hold backquoted words that are not keys.
        for (auto tick = row.find('`'); tick < cells; tick = row.find('`', row.find('`', tick + 1) + 1)) {
            const auto close = row.find('`', tick + 1);
            documented[row.substr(tick + 1, close - tick - 1)] = kinds.at(kind);
        }
    }
    std::map<std::string, RemoteSettings::Kind> checked;
    for (const RemoteSettings::Key& key : app::kRemoteSettingKeys) checked[std::string(key.name)] = key.kind;
    EXPECT_EQ(documented, checked);
    // Two entries with the same name would fold into one in the map, so this counts distinct keys.
    // It also rules out a match between two empty maps.
    EXPECT_EQ(checked.size(), 16u);
}

// Both failures are reported as one line that suggests --headless, with exit code 1 and no frames
// played.
TEST(Cli, PlayWithoutADisplaySaysSoInOneLineAndSuggestsHeadless) {
    struct Case {
        const char* driver;  // SDL_VIDEODRIVER; null: unset
        const char* display;
        const char* reason;
    };
    // The first case has no display to connect to. The second sets DISPLAY, so it gets past that
    // check, and then fails because SDL has no driver of the given name.
    const Case cases[] = {
        {nullptr, nullptr, "no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"no-such-driver", ":0", "SDL video does not start"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        // Built anew on each pass, so the variables go back to their old values before the next
        // case sets its own.
        const ScopedEnv env(
            {{"SDL_VIDEODRIVER", c.driver}, {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", nullptr}});
        const Result r =
            yearshot({"--data-dir", dir.path().string(), "play", "--scene", "Demo", "--seconds", "1"});
        EXPECT_EQ(r.code, 1) << c.reason;
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_THAT(r.err, HasSubstr("yearshot: cannot open a window: "));
        EXPECT_THAT(r.err, HasSubstr(c.reason));
        EXPECT_THAT(r.err, HasSubstr("; try --headless\n"));
        EXPECT_THAT(r.out, Not(HasSubstr("frames"))) << "nothing ran without the window";
    }
}

// Mistakes that can be seen beforehand stop the command before its first frame: a time after the
// end, a folder that cannot be made, or a picture name that is a folder. A write that fails later
// stops the run at that frame. Either way the exit code is 1 and standard error holds just the one
// message.
TEST(Cli, PicturesThatCannotBeHadStopTheCommandWithExitOne) {
    test::TempDir dir;
    const std::string script = scriptFile(dir, "");
    const std::string aFile = (dir.path() / "a-file").string();
    test::writeFile(aFile, "x");
    // A series whose first picture's name is taken by a folder: the write fails in the run.
    std::filesystem::create_directories(dir.path() / "taken" / "shot-0001.png");
    // Serves two cases: given to --screenshot it is refused up front as a folder, and given to
    // --screenshot-dir it is accepted, but its first picture cannot be written.
    const std::string taken = (dir.path() / "taken").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
        bool ranFrames;
    };
    const std::vector<std::string> run = {
        "run", "--scene", "Demo", "--input", script, "--watch", "Heart:Pulser.pulses", "--watch", "log"};
    // Takes the base list by value, so adding the extra arguments leaves the shared run list as it
    // was for the next case.
    const auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
        base.insert(base.end(), more);
        return base;
    };
    // The second case gives no --until, and with this empty script the message puts the run's end
    // at 1 s. For --screenshot the message names the folder the picture would go into, so aFile +
    // "/x.png" is reported as aFile.
    const std::vector<Case> cases = {
        {with(run, {"--until", "2", "--screenshot", (dir.path() / "late.png").string(), "--at", "2.5"}),
         "yearshot: --at 2.5 s is after the run's end at 2 s\n", false},
        {with(run, {"--screenshot", (dir.path() / "late.png").string(), "--at", "1.5"}),
         "yearshot: --at 1.5 s is after the run's end at 1 s\n", false},
        {{"play", "--headless", "--scene", "Demo", "--seconds", "1", "--screenshot",
          (dir.path() / "late.png").string(), "--at", "1.25"},
         "yearshot: --at 1.25 s is after the run's end at 1 s\n",
         false},
        {with(run, {"--until", "1", "--screenshot-dir", aFile + "/shots"}),
         "yearshot: cannot write pictures into \"" + aFile + "/shots\": Not a directory\n", false},
        {{"play", "--headless", "--scene", "Demo", "--seconds", "1", "--screenshot", aFile + "/x.png", "--at",
          "0.5"},
         "yearshot: cannot write pictures into \"" + aFile + "\": Not a directory\n",
         false},
        {with(run, {"--until", "1", "--screenshot", taken, "--at", "0.5"}),
         "yearshot: --screenshot \"" + taken + "\" is a folder; name a .png file\n", false},
        {with(run, {"--until", "3", "--screenshot-dir", taken, "--every", "1"}),
         "yearshot: cannot write the picture \"" + taken + "/shot-0001.png\"; the run stops\n", true},
    };
    const log::Capture log;  // the picture writer's own line
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data-dir", dir.path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = yearshot(args);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.err, c.message);
        // Of the two commands only run is given watches here, and their start values would show on
        // standard output if it had begun.
        if (c.args[0] == "run") {
            if (c.ranFrames) {
                // Pulses come at 0.77 s and 1.52 s; the picture at 1 s fails.
                EXPECT_THAT(r.out, HasSubstr(R"("path":"Heart:Pulser.pulses","value":1})"));
                EXPECT_THAT(r.out, Not(HasSubstr(R"("path":"Heart:Pulser.pulses","value":2})")))
                    << "the run stops";
            } else {
                EXPECT_EQ(r.out, "") << "nothing runs";
            }
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "late.png"));
    // The series would have had its second picture at 2 s, so a file of this name would mean the
    // run went on after the failure.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "taken" / "shot-0002.png"));
}

TEST(Cli, APictureAtTheRunsEndOrInTheMiddleIsWritten) {
    // 33.6 s is a frame's end (frame 2016), but as a float it falls short of 33.6.
    test::TempDir dir;
    const std::string script = scriptFile(dir, "");
    struct Case {
        const char* command;
        const char* at;
    };
    // 33.6 asks for the very end, so a clock that falls slightly short must not make the time look
    // too late or leave the picture out. 16.8 s is frame 1008, halfway through, where the same
    // rounding must not lose it either.
    const Case cases[] = {{"run", "33.6"}, {"run", "16.8"}, {"play", "33.6"}};
    for (const Case& c : cases) {
        const std::string shot = (dir.path() / (std::string(c.command) + "-" + c.at + ".png")).string();
        const Result r = c.command == std::string("run")
                             ? yearshot({"run", "--scene", "Demo", "--input", script, "--until", "33.6",
                                         "--screenshot", shot, "--at", c.at})
                             : yearshot({"--data-dir", dir.path().string(), "play", "--headless", "--scene",
                                         "Demo", "--seconds", "33.6", "--screenshot", shot, "--at", c.at});
        EXPECT_EQ(r.code, 0) << c.command << " " << c.at << ": " << r.err;
        EXPECT_TRUE(std::filesystem::exists(shot)) << c.command << " " << c.at;
    }
}

TEST(Cli, LogLinesAreFlushedAsTheyAreWritten) {
    // Standard output is only flushed line by line when it is a terminal; a file or a pipe would
    // get the log in blocks, or at exit. Every line must reach the stream's flush.
    class FlushPoints : public std::stringbuf {
      public:
        // Holds the length of the text at each flush. A line was flushed on completion if the
        // length just after its newline is in the set.
        std::set<std::size_t> points;

      protected:
        // std::ostream::flush calls sync() on its buffer. A plain string buffer keeps no trace of
        // that, which is why this class overrides it.
        int sync() override {
            points.insert(str().size());
            return 0;
        }
    };
    test::TempDir dir;
    const std::string script = scriptFile(dir, "");
    const std::vector<std::vector<std::string>> commands = {
        {"--data-dir", dir.path().string(), "play", "--headless", "--scene", "Demo", "--seconds", "2"},
        {"run", "--scene", "Demo", "--input", script, "--until", "2", "--watch", "log"},
    };
    for (std::vector<std::string> args : commands) {
        // Does the same as yearshot(), which cannot be used here because it supplies its own
        // output stream.
        args.insert(args.begin(), "yearshot");
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        FlushPoints buffer;
        std::ostream out(&buffer);
        std::ostringstream err;
        ASSERT_EQ(app::runCli(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
        const std::string text = buffer.str();
        int logLines = 0;
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = text.substr(start, end - start);
            if (line.find("pulse") == std::string::npos) continue;
            ++logLines;
            // end is the position of the newline, so end + 1 is the length of the text with that
            // line complete. A flush that came only after more text had been added would record a
            // larger number and fail here.
            EXPECT_TRUE(buffer.points.contains(end + 1)) << args[3] << ": not flushed: " << line;
        }
        // Two pulses fall within 2 s, so fewer lines would mean the loop had little or nothing to
        // check.
        EXPECT_GE(logLines, 2) << text;
    }
}

// The column is fixed: position 29 is a space and the description starts at position 30. An option
// whose name and argument run past the gap would put a letter at 29. Once "Options:" is seen, each
// line to the end that is not empty is taken as an option, so no other section may follow it.
TEST(Cli, HelpColumnsLineUp) {
    for (const char* command : {"play", "run"}) {
        const Result help = yearshot({command, "--help"});
        ASSERT_EQ(help.code, 0);
        bool inOptions = false;
        for (const std::string& line : lines(help.out)) {
            if (line == "Options:") inOptions = true;
            if (!inOptions || line == "Options:" || line.empty()) continue;
            // The descriptions start in one column, each on its option's own line.
            ASSERT_GT(line.size(), 30u) << line;
            EXPECT_EQ(line.substr(0, 3), "  -") << command << ": " << line;
            EXPECT_EQ(line[29], ' ') << command << ": " << line;
            EXPECT_NE(line[30], ' ') << command << ": " << line;
        }
        // Without the heading, the loop would have skipped all lines and passed.
        EXPECT_TRUE(inOptions);
    }
}

/// The doc text a field of a registered type declares.
std::string docOf(const char* type, const char* field, const char* recordField = nullptr) {
    ComponentRegistry registry;
    app::registerAllComponents(registry);
    // The names have to belong to a registered type and field, since the pointers that find()
    // returns are followed without a check. recordField goes one level deeper, to a field of the
    // objects in a list.
    const FieldEntry* entry = registry.find(type)->fields->find(field);
    if (recordField != nullptr) entry = entry->recordFields()->find(recordField);
    return entry->doc;
}

// Takes the expected doc texts from the registry, so rewording one does not break the test; what
// is fixed is the layout. A field is indented by 2 and its doc text by 6, and a record's field by
// 4 and its doc text by 8.
TEST(Cli, ComponentsShowsEachDocTextUnderItsFieldAndARecordsFieldsBelowIt) {
    const std::string spinner = docOf("Spinner", "degreesPerSecond");
    const std::string pools = docOf("ObjectPooler", "pools");
    const std::string objectName = docOf("ObjectPooler", "pools", "objectName");
    const std::string prefab = docOf("ObjectPooler", "pools", "prefab");
    // An empty doc text would leave the expected strings with a blank line that the command does
    // not print.
    ASSERT_FALSE(spinner.empty() || pools.empty() || objectName.empty() || prefab.empty());

    EXPECT_THAT(yearshot({"components", "Spinner"}).out,
                HasSubstr("  degreesPerSecond: [x, y, z] = [0.0,90.0,0.0]\n      " + spinner + "\n"));
    // A record's fields have no default of their own: the list's default holds them.
    EXPECT_THAT(yearshot({"components", "ObjectPooler"}).out,
                HasSubstr("  pools: a list (each an object) = []\n      " + pools +
                          "\n    objectName: a string\n        " + objectName +
                          "\n    prefab: a template name\n        " + prefab + "\n"));
    // A field without a doc text is followed straight by the next field.
    EXPECT_THAT(yearshot({"components", "GunParentScript"}).out,
                HasSubstr("  powerWritten: an integer = 0\n  currentPower: an integer = 0\n"));
}

TEST(Cli, ComponentsListsFieldsWithTheirDefaultsAndMethods) {
    const Result all = yearshot({"components"});
    ASSERT_EQ(all.code, 0) << all.err;
    EXPECT_THAT(all.out, HasSubstr("Spinner\n  degreesPerSecond: [x, y, z] = [0.0,90.0,0.0]\n"));
    EXPECT_THAT(all.out, HasSubstr("BoxCollider\n"));
    EXPECT_THAT(yearshot({"components", "UiImage"}).out, HasSubstr("  setNativeSize()\n"));
    // One unknown name does not hold back the others: Spinner is still printed, Blaster is
    // reported on standard error, and the exit code is 1 for the whole command.
    const Result unknown = yearshot({"components", "Spinner", "Blaster"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_THAT(unknown.out, HasSubstr("Spinner"));
    EXPECT_THAT(unknown.err, HasSubstr("Blaster"));
}

}  // namespace
}  // namespace ys
