/*
 * Covers a JSON settings file from two sides. Reading is forgiving: a lookup by JSON pointer gives
 * the caller's default whenever no string is found, and problems are logged without showing the
 * value. Validation is strict: it returns one message per bad value, naming file and pointer.
 * Between them, one test shows that a World reads its file once and keeps the result until other
 * settings are installed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/BuildSettings.h"
#include "platform/world/World.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Milestone 20 holds a number where a string belongs. Reading it gives the default, and validate()
// reports it as the one error in this text.
constexpr const char* kSettings = R"({
  "attribution": {"appToken": "k7wd2hx5rf0b", "environment": "production",
                  "milestones": {"10": "t2kqzw", "20": 20}},
  "adUnits": ["a", "b"]
})";

TEST(BuildSettings, ReadsStringsByJsonPointerAndGivesTheDefaultOtherwise) {
    test::TempDir dir;
    test::writeFile(dir / "settings.json", kSettings);
    const log::Capture capture;
    const BuildSettings settings(dir / "settings.json");
    struct Case {
        const char* pointer;
        const char* expected;
    };
    // A JSON pointer is either empty, meaning the whole document, or starts with a slash. A
    // malformed one has to end in the default like an absent value, not in an exception.
    const Case cases[] = {
        {"/attribution/milestones/10", "t2kqzw"},
        {"/attribution/appToken", "k7wd2hx5rf0b"},
        {"/attribution/milestones/30", "default"},  // absent
        {"/attribution/milestones/20", "default"},  // a number
        {"/attribution", "default"},                // an object
        {"/adUnits/1", "b"},
        {"/adUnits/first", "default"},        // not an index
        {"attribution/appToken", "default"},  // not a pointer
        {"", "default"},                      // the whole file
    };
    for (const Case& c : cases) EXPECT_EQ(settings.getString(c.pointer, "default"), c.expected) << c.pointer;
    EXPECT_EQ(settings.json()["attribution"]["environment"], "production");
}

TEST(BuildSettings, AWrongTypeIsLoggedOnceWithoutItsValue) {
    const log::Capture capture;
    const BuildSettings settings(nlohmann::json{{"attribution", {{"appToken", 123456}}}}, "settings.json");
    // Three reads of the same bad value must leave a single log line, so a lookup that is made
    // often does not fill the log.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(settings.getString("/attribution/appToken", ""), "");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_THAT(capture.lines()[0], HasSubstr("settings.json:/attribution/appToken"));
    EXPECT_THAT(capture.lines()[0], HasSubstr("a number"));
    EXPECT_EQ(capture.countContaining("123456"), 0) << "a value may be a secret";
}

TEST(BuildSettings, AnUnusableFileGivesDefaultsAndOneLogLine) {
    test::TempDir dir;
    struct Case {
        const char* what;
        const char* text;  // null: no file
        const char* logged;
    };
    const Case cases[] = {
        {"missing", nullptr, "no such file"},
        {"bad JSON", R"({"attribution": )", "invalid JSON"},
        {"not an object", R"(["t2kqzw"])", "expected a JSON object"},
    };
    for (const Case& c : cases) {
        const auto file = dir / "settings.json";
        // The rows share one folder, so each begins by clearing the file. Removing a path that
        // does not exist merely returns false, which makes this fine for the first row.
        std::filesystem::remove(file);
        if (c.text != nullptr) test::writeFile(file, c.text);
        // Made anew for each row and before the settings are read, so the single line expected
        // below belongs to this row alone.
        const log::Capture capture;
        const BuildSettings settings(file);
        EXPECT_EQ(settings.getString("/attribution/milestones/10", "none"), "none") << c.what;
        // Whatever went wrong with the file, the root is still an object. Looking up an absent
        // value in it is not logged, so the count below stays at one.
        EXPECT_TRUE(settings.json().is_object()) << c.what;
        ASSERT_EQ(capture.lines().size(), 1u) << c.what;
        EXPECT_THAT(capture.lines()[0], HasSubstr(c.logged)) << c.what;
    }
}

TEST(BuildSettings, TheWorldLoadsItsSettingsOnceFromItsAssetsFolder) {
    test::TempDir dir;
    test::writeFile(dir / "settings.json", kSettings);
    World world;
    // The root must be set before the first BuildSettings::of(), because that call reads the file.
    world.assets().setRoot(dir.path());
    const BuildSettings& first = BuildSettings::of(world);
    EXPECT_EQ(first.getString("/attribution/milestones/10", ""), "t2kqzw");
    // The file changes on disk after the first read. The same address and the old value below show
    // that it is not read again.
    test::writeFile(dir / "settings.json", R"({"attribution": {"milestones": {"10": "changed"}}})");
    EXPECT_EQ(&BuildSettings::of(world), &first);
    EXPECT_EQ(BuildSettings::of(world).getString("/attribution/milestones/10", ""), "t2kqzw");

    // A test gives its own settings, whether or not the file was read already.
    BuildSettings::install(world, {{"attribution", {{"milestones", {{"10", "abc123"}}}}}});
    EXPECT_EQ(BuildSettings::of(world).getString("/attribution/milestones/10", ""), "abc123");
    // This world has never read a file and has no root set; installing first makes both
    // unnecessary.
    World fresh;
    BuildSettings::install(fresh, {{"mediation", "local"}});
    EXPECT_EQ(BuildSettings::of(fresh).getString("/mediation", ""), "local");
}

TEST(BuildSettings, ValidateNamesTheFileAndPointerOfEveryBadValue) {
    test::TempDir dir;
    const auto file = dir / "settings.json";
    struct Case {
        const char* text;
        std::vector<std::string> errors;  // fragments, one per expected error
    };
    // Where a row has several errors, they are listed in the order validate() returns them. The
    // key "a/b" is reported as "a~1b" because JSON pointers write a slash inside a key as ~1. The
    // last row shows that an unknown key such as "other" is no error.
    const Case cases[] = {
        {kSettings, {"settings.json:/attribution/milestones/20: expected a string, got a number"}},
        {R"({"attribution": {"appToken": 5, "environment": "staging", "milestones": []}})",
         {"/attribution/appToken: expected a string", "/attribution/environment: expected \"production\" or",
          "/attribution/milestones: expected an object"}},
        {R"({"attribution": "k7wd2hx5rf0b"})", {"/attribution: expected an object, got a string"}},
        {R"({"deviceModel": 8})", {"/deviceModel: expected a string"}},
        {R"({"attribution": {"milestones": {"a/b": 1}}})", {"/attribution/milestones/a~1b:"}},
        {"{", {"settings.json: invalid JSON"}},
        {"[]", {"expected a JSON object, got an array"}},
        {R"({"deviceModel": "iPad8,1", "attribution": {"milestones": {"10": "t2kqzw"}}, "other": 1})", {}},
    };
    for (const Case& c : cases) {
        test::writeFile(file, c.text);
        const auto errors = BuildSettings::validate(file);
        // Stops here on a difference in length, since the loop uses one index for both lists.
        ASSERT_EQ(errors.size(), c.errors.size()) << c.text << "\n" << ::testing::PrintToString(errors);
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_THAT(errors[i], HasSubstr(c.errors[i])) << c.text;
    }
    std::filesystem::remove(file);
    // The second argument replaces the real path in the message, so the text can be compared
    // whole, without the name of the temporary folder.
    EXPECT_THAT(BuildSettings::validate(file, "assets/settings.json"),
                ::testing::ElementsAre("assets/settings.json: no such file"));
}

TEST(BuildSettings, AMilestoneKeyHoldingALineBreakStaysOnItsErrorLine) {
    // The key in the fixture contains a real line break. The expected text is a raw string, so its
    // \n is a backslash and an n: the message shows the break escaped and remains one line.
    EXPECT_THAT(BuildSettings::validate(YEARSHOT_FIXTURES "/services/settings_control_characters.json",
                                        "settings.json"),
                ::testing::ElementsAre(
                    R"(settings.json:/attribution/milestones/1\n0: expected a string, got a number)"));
}

TEST(BuildSettings, ValidateWantsAdUnitIdsOf32LowercaseHexDigitsAndAPlatformName) {
    test::TempDir dir;
    const auto file = dir / "settings.json";
    // Sixteen hexadecimal digits written twice, which makes the required 32.
    constexpr const char* kGood = "0123456789abcdef0123456789abcdef";
    // Pastes the units in as raw text, so a row can supply an array, null or a number as easily as
    // an object.
    const auto withUnits = [&](const std::string& units) {
        return R"({"ads": {"platform": "TarvelAds", "units": )" + units + "}}";
    };
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> errors;  // fragments, one per expected error
    };
    // The row with three bad kinds fixes the order of the messages: rewarded, banner,
    // interstitial. It matches neither the order in that text nor the sorted order in which
    // nlohmann::json keeps keys, so validate() must go through the kinds in an order of its own.
    const Case cases[] = {
        {"three good ids",
         withUnits(std::string(R"({"rewarded": ")") + kGood + R"(", "banner": ")" + kGood +
                   R"(", "interstitial": ")" + kGood + R"("})"),
         {}},
        {"no ads at all", "{}", {}},
        {"uppercase",
         withUnits(R"({"banner": "0123456789ABCDEF0123456789ABCDEF"})"),
         {"settings.json:/ads/units/banner: expected an ad unit id of 32 lowercase hexadecimal characters, "
          "got a string of 32 characters"}},
        {"one short",
         withUnits(R"({"rewarded": "0123456789abcdef0123456789abcde"})"),
         {"/ads/units/rewarded: expected an ad unit id of 32 lowercase hexadecimal characters, got a string "
          "of "
          "31 characters"}},
        {"one long",
         withUnits(std::string(R"({"interstitial": ")") + kGood + R"(0"})"),
         {"/ads/units/interstitial: expected an ad unit id"}},
        {"not hexadecimal",
         withUnits(R"({"banner": "0123456789abcdef0123456789abcdeg"})"),
         {"/ads/units/banner: expected an ad unit id"}},
        {"empty", withUnits(R"({"banner": ""})"), {"/ads/units/banner: expected an ad unit id"}},
        {"a number",
         withUnits(R"({"rewarded": 12})"),
         {"/ads/units/rewarded: expected an ad unit id of 32 lowercase hexadecimal characters, got a "
          "number"}},
        {"every kind bad, in order",
         withUnits(R"({"interstitial": null, "banner": [], "rewarded": "x"})"),
         {"/ads/units/rewarded:", "/ads/units/banner:", "/ads/units/interstitial:"}},
        {"units not an object", withUnits("[]"), {"/ads/units: expected an object"}},
        {"platform not a string",
         R"({"ads": {"platform": 7}})",
         {"/ads/platform: expected a string, got a number"}},
        {"ads not an object", R"({"ads": "TarvelAds"})", {"/ads: expected an object, got a string"}},
        {"bad ads beside bad attribution",
         R"({"ads": {"platform": false}, "attribution": {"appToken": 1}})",
         {"/ads/platform:", "/attribution/appToken:"}},
    };
    for (const Case& c : cases) {
        test::writeFile(file, c.text);
        const auto errors = BuildSettings::validate(file);
        ASSERT_EQ(errors.size(), c.errors.size()) << c.what << "\n" << ::testing::PrintToString(errors);
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_THAT(errors[i], HasSubstr(c.errors[i])) << c.what;
        // The near-miss ids in the rows begin with these ten digits, so a message that quoted the
        // value would be caught here.
        for (const auto& error : errors) EXPECT_THAT(error, Not(HasSubstr("0123456789"))) << "no value shown";
    }
    // Checks the settings file in the source tree with the same rules, so an edit there that
    // breaks them fails this test.
    EXPECT_THAT(BuildSettings::validate(YEARSHOT_SOURCE_DIR "/assets/settings.json"), ::testing::IsEmpty());
}

}  // namespace
}  // namespace ys
