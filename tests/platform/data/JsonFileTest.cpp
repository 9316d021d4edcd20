/*
 * Exercises parseJson and readDataFile, the steps that bring a JSON file from disk into a value.
 * parseJson signals failure with a discarded value plus a filled JsonProblem, which carries a JSON
 * pointer, a message and the span of the offending text; readDataFile returns an optional text and
 * writes its reason into a string. The tables send good and bad input through the same
 * expectations, so a row whose message or reason is empty stands for success.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/data/JsonFile.h"
#include "support/TempDir.h"

namespace ys {
namespace {

namespace fs = std::filesystem;

struct ParseCase {
    const char* label;
    std::string text;
    /// Empty: the text parses. Else the problem, its message by how it starts.
    std::string pointer;
    std::string message;
};

// Puts depth opening brackets before as many closing ones: nested(2) is [[]]. The cast is needed
// because the string constructor takes an unsigned count, so depth must not be negative.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(ParseJson, SaysWhatIsWrongAndWhereNeverThrowingOrRecursing) {
    const std::vector<ParseCase> cases = {
        {"an object", R"({"a": [1, 2.5, "x"], "b": {"c": null}})", "", ""},
        {"a number beyond a double", R"({"a": [0, 1e400]})", "/a/1", "number out of range: 1e400"},
        {"a negative one, deep in objects", R"({"objects": [{"position": [-1e999, 0, 0]}]})",
         "/objects/0/position/0", "number out of range: -1e999"},
        {"a key that needs escaping", R"({"x/y": 1e400})", "/x~1y", "number out of range: 1e400"},
        {"at the top", "1e400", "", "number out of range: 1e400"},
        {"the deepest allowed", nested(kMaxJsonDepth), "", ""},
        {"one level deeper", nested(kMaxJsonDepth + 1), "", "nested deeper than 256 levels"},
        {"a hundred thousand levels", nested(100000), "", "nested deeper than 256 levels"},
        {"not JSON", R"({"a": )", "", "invalid JSON: parse error at line 1, column 7"},
        {"trailing text", R"({} x)", "", "invalid JSON: parse error at line 1, column 4"},
    };
    for (const ParseCase& c : cases) {
        JsonProblem problem;
        const nlohmann::json value = parseJson(c.text, problem);
        EXPECT_EQ(value.is_discarded(), !c.message.empty()) << c.label;
        EXPECT_EQ(problem.pointer, c.pointer) << c.label;
        EXPECT_TRUE(problem.message.starts_with(c.message)) << c.label << ": " << problem.message;
        // starts_with accepts any message when the expected one is empty, so this line is what
        // catches an unexpected message on a row that should parse.
        EXPECT_EQ(problem.message.empty(), c.message.empty()) << c.label;
    }
}

TEST(ParseJson, ANumberOutOfRangeSaysWhereItsTextIs) {
    const std::string text = R"({"a": 1, "b":   -1e400 , "c": 2})";
    JsonProblem problem;
    ASSERT_TRUE(parseJson(text, problem).is_discarded());
    // The number begins at index 16, after three spaces, and is 6 characters long; the blanks on
    // either side are not part of the span.
    EXPECT_EQ(text.substr(problem.offset, problem.length), "-1e400");
}

TEST(ParseJson, AProblemReadsAsCheckWritesIt) {
    EXPECT_EQ((JsonProblem{"/a/1", "number out of range: 1e400"}.in("assets/scenes/A.json")),
              "assets/scenes/A.json:/a/1: number out of range: 1e400");
    // With an empty pointer the file name is followed directly by a colon and the message, without
    // a second colon.
    EXPECT_EQ((JsonProblem{"", "invalid JSON: x"}.in("remote.json")), "remote.json: invalid JSON: x");
}

TEST(ParseJson, BuildsTheSameValueAsTheLibrary) {
    const std::string text =
        R"({"n": -3, "u": 18446744073709551615, "f": 0.1, "s": "\u00e9", "a": [[], {}, [true]]})";
    JsonProblem problem;
    EXPECT_EQ(parseJson(text, problem), nlohmann::json::parse(text));
}

TEST(ReadDataFile, RefusesWhatIsNotASmallRegularFileBeforeReadingIt) {
    test::TempDir dir;
    test::writeFile(dir / "ok.json", "{}");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The link itself is neither a fifo nor a regular file; the row for it shows that a link gives
    // the same refusal as its target.
    fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
    fs::create_directory(dir / "folder");
    {
        // Sparse: larger than the limit without writing it.
        test::writeFile(dir / "huge.json", "");
        fs::resize_file(dir / "huge.json", kMaxDataFileBytes + 1);
    }
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"ok.json", ""},
        {"missing.json", "no such file"},
        // Opening either would block until a writer came.
        {"fifo", "is not a regular file"},
        {"link-to-fifo", "is not a regular file"},
        {"folder", "is not a regular file"},
        {"huge.json", "is larger than 16 MB"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto text = readDataFile(dir / c.name, why);
        EXPECT_EQ(why, c.why) << c.name;
        // A text comes back exactly when no reason was given, so callers may test either one.
        EXPECT_EQ(text.has_value(), std::string(c.why).empty()) << c.name;
    }
}

}  // namespace
}  // namespace ys
