/*
 * Checks RemoteSettings, which turns a flat JSON object into typed lookups that each take a
 * default. Loading keeps what is usable: a bad value costs just its own key, while a file that is
 * missing or cannot be parsed leaves every read on its default. The log capture in many tests is
 * part of the contract, as problems must give one line and normal situations none. validate and
 * unusable look at the same files but return their findings as text, and validate can also hold
 * known keys to a kind.
 */
#include "platform/data/RemoteSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using test::TempDir;
using test::writeFile;

TEST(RemoteSettings, ReadsEachTypeFromAFlatObject) {
    TempDir dir;
    writeFile(dir / "remote-settings.json",
              R"({"ForwardSpeed": 4.5, "Lives": 3, "BannerOn": false, "LevelIndex": "{\"order\": [2, 1]}"})");
    // The capture starts before the load, so it sees lines from loading as well as from the reads
    // below.
    log::Capture capture;
    const auto settings = RemoteSettings::fromFile(dir / "remote-settings.json");
    EXPECT_EQ(settings.getFloat("ForwardSpeed", 1.0f), 4.5f);
    EXPECT_EQ(settings.getInt("Lives", 1), 3);
    EXPECT_EQ(settings.getBool("BannerOn", true), false);
    // The value is a JSON string that happens to contain JSON; it comes back as unescaped text and
    // is not parsed further.
    EXPECT_EQ(settings.getString("LevelIndex", ""), R"({"order": [2, 1]})");
    EXPECT_TRUE(capture.lines().empty());
}

TEST(RemoteSettings, AbsentKeysGiveTheDefaultSilently) {
    log::Capture capture;
    const auto settings = RemoteSettings::fromJsonText(R"({"Other": 1})");
    EXPECT_EQ(settings.getInt("Missing", 7), 7);
    EXPECT_EQ(settings.getFloat("Missing", 2.5f), 2.5f);
    EXPECT_EQ(settings.getBool("Missing", true), true);
    EXPECT_EQ(settings.getString("Missing", "fallback"), "fallback");
    // Default-constructed settings hold no keys, so they answer like a file without the key.
    EXPECT_EQ(RemoteSettings().getInt("Other", 7), 7);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(RemoteSettings, AWrongTypeFallsBackForThatKeyOnlyAndIsLoggedOnce) {
    log::Capture capture;
    const auto settings =
        RemoteSettings::fromJsonText(R"({"ForwardSpeed": "fast", "Lives": 3, "BannerOn": true})");
    // Repeated reads imitate a game loop, where a warning on each frame would flood the log.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(settings.getFloat("ForwardSpeed", 4.0f), 4.0f);
        EXPECT_EQ(settings.getInt("Lives", 1), 3);
        EXPECT_EQ(settings.getBool("BannerOn", false), true);
    }
    // The copy must not report the key again: five reads of the original and one of the copy still
    // add up to a single line.
    const auto copy = settings;
    EXPECT_EQ(copy.getFloat("ForwardSpeed", 4.0f), 4.0f);

    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string line = capture.lines()[0];
    // The line has to name the key, the kind asked for and the kind found.
    for (const char* fragment : {"ForwardSpeed", "a float", "a string"}) {
        EXPECT_NE(line.find(fragment), std::string::npos) << fragment << " missing from: " << line;
    }
}

TEST(RemoteSettings, EachReadAcceptsOnlyItsOwnKindOfValue) {
    struct Case {
        const char* json;
        int asInt;
        float asFloat;
        bool asBool;
        const char* asString;
    };
    // Defaults below are int -1, float -1.5, bool true, string "default".
    const Case cases[] = {
        {"3", 3, 3.0f, true, "default"},
        {"3.0", 3, 3.0f, true, "default"},
        {"-2147483648", std::numeric_limits<int>::min(), -2147483648.0f, true, "default"},
        {"2147483647.0", std::numeric_limits<int>::max(), 2147483647.0f, true, "default"},
        {"2147483648", -1, 2147483648.0f, true, "default"},
        {"-2147483649.0", -1, -2147483649.0f, true, "default"},
        {"18446744073709551615", -1, 18446744073709551615.0f, true, "default"},
        {"3.5", -1, 3.5f, true, "default"},
        {"1e300", -1, -1.5f, true, "default"},
        {"false", -1, -1.5f, false, "default"},
        {"0", 0, 0.0f, true, "default"},
        {R"("7")", -1, -1.5f, true, "7"},
        {R"("true")", -1, -1.5f, true, "true"},
        {"null", -1, -1.5f, true, "default"},
        {"[1]", -1, -1.5f, true, "default"},
        {R"({"a": 1})", -1, -1.5f, true, "default"},
    };
    log::Capture capture;
    for (const Case& c : cases) {
        // The fragment becomes the value of a single key, so the row 3.5 is loaded as {"Key":
        // 3.5}.
        const auto settings = RemoteSettings::fromJsonText(std::string(R"({"Key": )") + c.json + "}");
        EXPECT_EQ(settings.getInt("Key", -1), c.asInt) << c.json;
        EXPECT_EQ(settings.getFloat("Key", -1.5f), c.asFloat) << c.json;
        EXPECT_EQ(settings.getBool("Key", true), c.asBool) << c.json;
        EXPECT_EQ(settings.getString("Key", "default"), c.asString) << c.json;
    }
}

TEST(RemoteSettings, AMissingFileGivesAllDefaultsInSilence) {
    // Normal on a first start, and on every start until settings arrive.
    TempDir dir;
    log::Capture capture;
    const auto settings = RemoteSettings::fromFile(dir / "remote-settings.json");
    EXPECT_EQ(settings.getInt("Lives", 3), 3);
    EXPECT_EQ(settings.getString("Name", "x"), "x");
    EXPECT_TRUE(capture.lines().empty());
}

// One unusable number must not make the whole document invalid: RewardMulti next to it still reads
// 2.5.
TEST(RemoteSettings, ANumberNoDoubleHoldsFallsBackForThatKeyOnlyWithOneLine) {
    log::Capture capture;
    const auto settings =
        RemoteSettings::fromJsonText(R"({"ForwardSpeed": 1e400, "RewardMulti": 2.5})", "remote");
    // Three rounds of reads show that the line comes once and is not repeated by later lookups.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(settings.getFloat("ForwardSpeed", 8.0f), 8.0f);
        EXPECT_EQ(settings.getFloat("RewardMulti", 1.0f), 2.5f);
    }
    // Comparing the whole list fixes both the wording and the count. The second argument of
    // fromJsonText appears as the source name in front of the key's pointer.
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{
                  "RemoteSettings: remote:/ForwardSpeed: number out of range: 1e400; using the "
                  "built-in default"});
}

TEST(RemoteSettings, NestingDeepEnoughToExhaustTheStackGivesDefaultsAndOneLine) {
    log::Capture capture;
    // The object adds one level to the 100000 arrays, far beyond the limit of 256. The whole text
    // is refused, so even key A falls back to its default.
    const auto settings = RemoteSettings::fromJsonText(
        "{\"A\": " + std::string(100000, '[') + std::string(100000, ']') + "}", "remote");
    EXPECT_EQ(settings.getInt("A", 3), 3);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("nested deeper than 256 levels"), std::string::npos)
        << capture.lines()[0];
}

TEST(RemoteSettings, UnusableFileGivesDefaultsAndOneLineWithTheReason) {
    struct Case {
        const char* contents;
        const char* reasonFragment;
    };
    // The rows cover broken syntax, an empty file, and valid JSON whose root is not an object. For
    // a wrong root the reason names what was found instead.
    const Case cases[] = {
        {R"({"Lives": 5,})", "parse error"},     {"", "parse error"},
        {R"([{"Lives": 5}])", "an array"},       {"5", "a number"},
        {"not a settings file", "invalid JSON"},
    };
    TempDir dir;
    const auto file = dir / "remote-settings.json";
    for (const Case& c : cases) {
        writeFile(file, c.contents);
        // A fresh capture for each row keeps the count of one line from including earlier rows.
        log::Capture capture;
        const auto settings = RemoteSettings::fromFile(file);
        // The first two rows with Lives hold 5, but nothing is salvaged from a file that fails as
        // a whole, so the default 3 is returned.
        EXPECT_EQ(settings.getInt("Lives", 3), 3) << c.contents;
        ASSERT_EQ(capture.lines().size(), 1u) << c.contents;
        const std::string line = capture.lines()[0];
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.reasonFragment), std::string::npos) << line;
    }
}

TEST(RemoteSettings, ValidateNamesEveryProblem) {
    struct Case {
        const char* contents;               // null: no file at all
        std::vector<std::string> problems;  // after the file name
    };
    // Problems are expected in the order of the keys. A slash inside a key is written as ~1 in the
    // pointer, so E/F becomes /E~1F and cannot be taken for a nested path.
    const std::vector<Case> cases = {
        {R"({"A": 1, "B": 2.5, "C": true, "D": "text"})", {}},
        {nullptr, {": no such file"}},
        {R"({"A": 1)", {": invalid JSON"}},
        {R"({"A": 1e400, "B": 2, "C": -1e999})",
         {":/A: number out of range: 1e400", ":/C: number out of range: -1e999"}},
        {"[]", {": the root must be an object of key to value, but it is an array ([])"}},
        {R"({"A": {"x": 1}, "B": [1], "C": null, "D": 4, "E/F": []})",
         {":/A: expected a number, a string, true or false, got {\"x\":1}",
          ":/B: expected a number, a string, true or false, got [1]",
          ":/C: expected a number, a string, true or false, got null",
          ":/E~1F: expected a number, a string, true or false, got []"}},
    };
    TempDir dir;
    const auto file = dir / "remote-settings.json";
    for (const Case& c : cases) {
        // Without this the row with null contents would still find the file of the row before it.
        std::filesystem::remove(file);
        if (c.contents) writeFile(file, c.contents);
        const auto problems = RemoteSettings::validate(file);
        // The sizes must match before the loop, which indexes both lists with the same counter.
        ASSERT_EQ(problems.size(), c.problems.size()) << (c.contents ? c.contents : "(no file)");
        // rfind with position 0 matches just at the start, so a row may give the beginning of a
        // long message, as the invalid JSON row does.
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_EQ(problems[i].rfind(file.string() + c.problems[i], 0), 0u) << problems[i];
    }
}

TEST(RemoteSettings, KeysHoldingControlCharactersStayOnTheirProblemLine) {
    // The fixture folder is a macro that expands to a string literal, which the compiler joins
    // with the path after it.
    const std::string file = YEARSHOT_FIXTURES "/data/remote_settings_control_characters.json";
    EXPECT_EQ(RemoteSettings::validate(file),
              (std::vector<std::string>{
                  file + R"(:/Level\u0000Index: number out of range: 1e400)",
                  file + R"(:/Forward\nSpeed: expected a number, a string, true or false, got null)"}));
    // The other settings still count.
    log::Capture capture;
    EXPECT_TRUE(RemoteSettings::fromFile(file).getBool("BannerOn", false));
    for (const std::string& line : capture.lines()) EXPECT_EQ(line.find('\0'), std::string::npos) << line;
}

TEST(RemoteSettings, ValidateHoldsKnownKeysToTheKindTheirReadTakes) {
    using Kind = RemoteSettings::Kind;
    // The known list pairs each key with a kind. Key A/B checks that lookup uses the plain name
    // while the report uses the escaped pointer /A~1B.
    const RemoteSettings::Key known[] = {{"Speed", Kind::Float},
                                         {"Count", Kind::Int},
                                         {"On", Kind::Bool},
                                         {"Name", Kind::String},
                                         {"A/B", Kind::Int}};
    struct Case {
        const char* json;
        const char* problem;  // null: accepted
    };
    // Each read's own rule: an int is a whole number that fits, even written 3.0; a float any
    // number in float range; neither reads a string of digits.
    const Case cases[] = {
        {R"({"Speed": 4})", nullptr},
        {R"({"Speed": "4"})", ":/Speed: expected a number, got \"4\""},
        {R"({"Speed": 1e300})", ":/Speed: expected a number, got 1e+300"},
        {R"({"Count": 3.0})", nullptr},
        {R"({"Count": 3.5})", ":/Count: expected a whole number, got 3.5"},
        {R"({"Count": 2147483648})", ":/Count: expected a whole number, got 2147483648"},
        {R"({"On": 0})", ":/On: expected true or false, got 0"},
        {R"({"On": "true"})", ":/On: expected true or false, got \"true\""},
        {R"({"Name": 7})", ":/Name: expected a string, got 7"},
        {R"({"Name": null})", ":/Name: expected a string, got null"},
        {R"({"A/B": false})", ":/A~1B: expected a whole number, got false"},
        {R"({"Other": "anything"})", nullptr},
    };
    TempDir dir;
    const auto file = dir / "remote-settings.json";
    for (const Case& c : cases) {
        writeFile(file, c.json);
        const auto problems = RemoteSettings::validate(file, known);
        if (c.problem == nullptr) {
            // front() runs just when the expectation fails, which means the list has an element;
            // on success the message is not evaluated.
            EXPECT_TRUE(problems.empty()) << c.json << ": " << problems.front();
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << c.json;
        EXPECT_EQ(problems[0], file.string() + c.problem);
    }
}

TEST(RemoteSettings, UnusableSaysWhyAFileGivesNoValues) {
    TempDir dir;
    const auto file = dir / "remote-settings.json";
    EXPECT_EQ(RemoteSettings::unusable(file), "no such file");
    writeFile(file, "{");
    // value_or turns a missing reason into an empty text, so the search fails cleanly instead of
    // reading an empty optional.
    EXPECT_NE(RemoteSettings::unusable(file).value_or("").find("invalid JSON"), std::string::npos);
    writeFile(file, "3");
    EXPECT_NE(RemoteSettings::unusable(file).value_or("").find("the root must be an object"),
              std::string::npos);
    writeFile(file, R"({"ForwardSpeed": "fast"})");
    // No value here means the file can be used, even though reading ForwardSpeed as a float would
    // still fall back.
    EXPECT_EQ(RemoteSettings::unusable(file), std::nullopt)
        << "a value of the wrong kind still loads the rest";
}

}  // namespace
}  // namespace ys
