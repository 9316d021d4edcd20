/*
 * Feeds JSON text to the catalogue reader and checks both of its results: the returned items and
 * the error lines it appends to the caller's vector. Bad input has to give an empty result and
 * exactly one line, which names the JSON pointer of the fault where there is one. The nesting
 * cases pin the limit from both sides.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "level/GameManager.h"
#include "level/JsonReader.h"

namespace ys {
namespace {

using Catalogue = JsonReader<GameManager::Items>;
using ::testing::ElementsAre;

std::string fixture(const std::string& name) {
    // Binary mode keeps line break bytes as they are on disk. A file that fails to open gives an
    // empty string, so it shows up as a wrong error line.
    std::ifstream in(std::string(YEARSHOT_FIXTURES) + "/level/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string nested(int depth) {
    // The wrapper adds three levels of its own (object, array, object), so nested(253) is 256
    // levels deep and nested(254) is 257.
    return R"({"Items":[{"Level":)" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}]}";
}

TEST(JsonReader, ReadsTheItemsOfTheCatalogue) {
    std::vector<std::string> errors;
    const auto items = Catalogue::FromJson(R"({"Items":[{"Level":["Level1","Level2"]}]})", errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_THAT(items[0].Level, ElementsAre("Level1", "Level2"));
}

struct BadText {
    const char* what;
    std::string text;
    std::string error;
};

class JsonReaderBadText : public ::testing::TestWithParam<BadText> {};

TEST_P(JsonReaderBadText, GivesNoItemsAndOneLine) {
    std::vector<std::string> errors;
    EXPECT_TRUE(Catalogue::FromJson(GetParam().text, errors).empty());
    // ElementsAre with one value also fails on a second line, so a fault may not be reported
    // twice.
    EXPECT_THAT(errors, ElementsAre(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReaderBadText,
    ::testing::Values(BadText{"a number no double holds", R"({"Items":[{"Level":[1e400]}]})",
                              "not JSON text: /Items/0/Level/0: number out of range: 1e400"},
                      // Deep enough to exhaust the stack of anything that recurses over the value.
                      BadText{"deep nesting", nested(100000), "not JSON text: nested deeper than 256 levels"},
                      BadText{"nesting just past the limit", nested(254),
                              "not JSON text: nested deeper than 256 levels"},
                      BadText{"a key holding a line break", fixture("catalogue_key_with_line_break.json"),
                              R"(/Le\rvel: unknown field "Le\rvel")"},
                      BadText{"not an object", "[1]", R"(expected an object with "Items")"}),
    [](const ::testing::TestParamInfo<BadText>& param) {
        // GoogleTest takes letters, digits and underscores in a test name, so `what` must hold
        // nothing else but spaces.
        std::string name = param.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(JsonReader, NestingWithinTheLimitIsAnErrorOfShapeNotOfText) {
    std::vector<std::string> errors;
    EXPECT_TRUE(Catalogue::FromJson(nested(253), errors).empty());
    ASSERT_EQ(errors.size(), 1u);
    // The outermost bracket is the Level array itself; the fault lies in its element 0, another
    // array where a string belongs.
    EXPECT_THAT(errors[0], ::testing::StartsWith("/Items/0/Level/0: expected a string, got [[[["));
}

}  // namespace
}  // namespace ys
