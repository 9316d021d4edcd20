#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"

namespace ys {
namespace {

TEST(ScriptedInput, ReadsEveryKindOfLine) {
    World world;
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    std::vector<std::string> errors;
    ASSERT_TRUE(
        script.readJsonLines("# a comment\n"
                             "{\"t\":0.05,\"tap\":[540,960]}\n"
                             "\n"
                             "{\"frame\":10,\"down\":[100,1200]}\r\n"
                             "{\"frame\":11,\"move\":[200,1200]}\n"
                             "{\"frame\":12,\"up\":[200,1200]}\n"
                             "{\"frame\":14,\"drag\":[[0,0],[60,0]],\"seconds\":0.05}\n"
                             "{\"t\":0.5,\"key\":\"l\"}",
                             "input.jsonl", errors));
    EXPECT_TRUE(errors.empty());
    const InputSystem& input = InputSystem::of(world);
    std::vector<std::int64_t> downs;
    std::vector<std::int64_t> ups;
    std::int64_t keyFrame = 0;
    for (int i = 0; i < 40; ++i) {
        world.runFrame();
        if (input.pointerWentDown()) downs.push_back(world.frameCount());
        if (input.pointerWentUp()) ups.push_back(world.frameCount());
        if (input.keyWentDown(Key::L)) keyFrame = world.frameCount();
        if (world.frameCount() == 11) {
            EXPECT_EQ(input.pointerPosition(), Vec2(200, 1200));
        }
    }
    EXPECT_EQ(downs, (std::vector<std::int64_t>{3, 10, 14}));
    EXPECT_EQ(ups, (std::vector<std::int64_t>{4, 12, 17}));
    EXPECT_EQ(keyFrame, 30);
}

struct BadLine {
    const char* line;
    const char* message;
};
void PrintTo(const BadLine& c, std::ostream* os) {
    *os << c.line;
}

class ScriptedInputErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptedInputErrors, NameTheLineAndWhatIsWrongAndAddNothing) {
    ScriptedInput script;
    std::vector<std::string> errors;
    const std::string text = std::string("{\"t\":0,\"tap\":[1,2]}\n") + GetParam().line + "\n";
    EXPECT_FALSE(script.readJsonLines(text, "in.jsonl", errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("in.jsonl:2: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().message), std::string::npos) << errors[0];
    EXPECT_EQ(script.pendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptedInputErrors,
    ::testing::Values(BadLine{"tap 540 960", "expected a JSON object"},
                      BadLine{"{\"tap\":[1,2]}", "needs a time"},
                      BadLine{"{\"t\":-1,\"tap\":[1,2]}", "\"t\" must be a number of seconds"},
                      BadLine{"{\"t\":1,\"frame\":2,\"tap\":[1,2]}", "not both"},
                      BadLine{"{\"t\":1,\"tap\":[1]}", "screen point"},
                      BadLine{"{\"t\":1,\"tap\":[1,2],\"up\":[1,2]}", "exactly one"},
                      BadLine{"{\"t\":1}", "exactly one"},
                      BadLine{"{\"t\":1,\"key\":\"F13\"}", "must name a key"},
                      BadLine{"{\"t\":1,\"press\":[1,2]}", "unknown key \"press\""},
                      BadLine{"{\"t\":1,\"drag\":[1,2]}", "two screen points"},
                      BadLine{"{\"t\":1,\"tap\":[1,2],\"seconds\":1}", "belongs to \"drag\""}));

}  // namespace
}  // namespace ys
