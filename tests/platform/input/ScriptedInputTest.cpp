/*
 * Checks the reader that turns lines of JSON into scripted input steps, and the limits of the
 * times those steps may have. Valid text is played through a world and seen in the input system;
 * faulty text must be refused with messages naming the source, the line and the problem, leaving
 * no step behind. Viewport points, with y up and values from 0 to 1, become screen pixels with y
 * down. The last tests push moments to the edge of the range and past it, where a step must wait
 * and not wrap round to an early frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/world/World.h"

namespace ys {
namespace {

// Not the default screen, so a reader that ignores the size it is given shows.
const Vec2 kScreen(1000.0f, 2000.0f);

// The y axis is flipped while scaling: viewport (0.25, 0.75) on a 1000 by 2000 screen gives x =
// 250 and y = (1 - 0.75) * 2000 = 500. The values are exact in binary, so plain equality works.
TEST(ScriptedInput, ViewportPointsBecomeScreenPixelsWithYDown) {
    struct Case {
        Vec2 viewport;
        Vec2 pixels;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 2000.0f}},  // bottom left
        {{1.0f, 1.0f}, {1000.0f, 0.0f}},  // top right
        {{0.5f, 0.5f}, {500.0f, 1000.0f}},
        {{0.25f, 0.75f}, {250.0f, 500.0f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenFromViewport(c.viewport, kScreen), c.pixels) << c.viewport.x << ", " << c.viewport.y;
}

// Besides each kind of step, the text mixes in what a hand-edited file may hold: a comment, an
// empty line, a carriage return, leading spaces, a lower-case key name and a last line without a
// newline.
TEST(ScriptedInput, ReadsEveryKindOfLine) {
    World world;
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    std::vector<std::string> errors;
    ASSERT_TRUE(
        script.readJsonLines("# a comment\n"
                             "{\"t\":0.05,\"tap\":[0.5,0.5]}\n"
                             "\n"
                             "{\"frame\":10,\"press\":[0.1,0.4]}\r\n"
                             "{\"frame\":11,\"move\":[0.2,0.4]}\n"
                             "  {\"frame\":12,\"release\":[0.2,0.4]}\n"
                             "{\"frame\":14,\"drag\":{\"from\":[0,1],\"to\":[0.06,1],\"duration\":0.05}}\n"
                             "{\"t\":0.5,\"key\":\"l\"}",
                             "input.jsonl", kScreen, errors));
    EXPECT_TRUE(errors.empty());
    const InputSystem& input = InputSystem::of(world);
    std::vector<std::int64_t> downs;
    std::vector<std::int64_t> ups;
    std::vector<Vec2> pressPositions;
    std::vector<Vec2> dragPositions;
    // Zero stands for "never seen", since the first frame run is 1.
    std::int64_t keyFrame = 0;
    for (int i = 0; i < 40; ++i) {
        world.runFrame();
        if (input.pointerWentDown()) downs.push_back(world.frameCount());
        if (input.pointerWentUp()) ups.push_back(world.frameCount());
        if (input.keyWentDown(Key::L)) keyFrame = world.frameCount();
        const std::int64_t frame = world.frameCount();
        // The frames of the tap, the press and the move, sampled while their positions are
        // current.
        if (frame == 3 || frame == 10 || frame == 11) pressPositions.push_back(input.pointerPosition());
        if (world.frameCount() >= 14 && world.frameCount() <= 17)
            dragPositions.push_back(input.pointerPosition());
    }
    // The tap at 0.05 s falls in frame 3 and is released in frame 4. The move in frame 11 adds no
    // edge, and the drag from frame 14 ends in frame 17.
    EXPECT_EQ(downs, (std::vector<std::int64_t>{3, 10, 14}));
    EXPECT_EQ(ups, (std::vector<std::int64_t>{4, 12, 17}));
    // The points are scaled by the size passed in: viewport (0.1, 0.4) becomes (100, 1200),
    // because y is (1 - 0.4) * 2000.
    EXPECT_EQ(pressPositions, (std::vector<Vec2>{{500, 1000}, {100, 1200}, {200, 1200}}));
    // A 0.05 s drag is three frames: pressed at the start, moved evenly, released at the end.
    EXPECT_EQ(dragPositions, (std::vector<Vec2>{{0, 0}, {20, 0}, {40, 0}, {60, 0}}));
    EXPECT_EQ(keyFrame, 30);
}

// One line that must be refused, and a piece of text that its first error must contain.
struct BadLine {
    const char* line;
    const char* message;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the JSON line when a case
// fails, instead of the struct's bytes.
void PrintTo(const BadLine& c, std::ostream* os) {
    *os << c.line;
}

class ScriptedInputErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptedInputErrors, NameTheLineAndWhatIsWrongAndAddNothing) {
    ScriptedInput script;
    std::vector<std::string> errors;
    const std::string text = std::string("{\"t\":0,\"tap\":[0.1,0.2]}\n# comment\n") + GetParam().line + "\n";
    EXPECT_FALSE(script.readJsonLines(text, "in.jsonl", kScreen, errors));
    ASSERT_FALSE(errors.empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(errors[0].rfind("in.jsonl:3: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().message), std::string::npos) << errors[0];
    // Reading is all or nothing: the valid tap on the first line is not kept either.
    EXPECT_EQ(script.pendingCount(), 0u);
}

// The numeric cases sit on both sides of the usual pitfalls: just past the limit (1000000.001 s,
// frame 100000001), beyond what a double holds (1e400), and 18446744073709551615, the largest
// unsigned 64-bit value, which would turn into -1 if forced into a signed one.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptedInputErrors,
    ::testing::Values(
        BadLine{"tap 0.5 0.5", "expected a JSON object"}, BadLine{"{\"tap\":[0.1,0.2]}", "needs a time"},
        BadLine{"{\"t\":-1,\"tap\":[0.1,0.2]}", "\"t\" must be a number of seconds"},
        BadLine{"{\"t\":1,\"frame\":2,\"tap\":[0.1,0.2]}", "not both"},
        BadLine{"{\"t\":1,\"tap\":[0.1]}", "viewport point"},
        BadLine{"{\"t\":1,\"tap\":[1e400,0.5]}", "/tap/0: number out of range: 1e400"},
        // Pixel positions, as older scripts gave them, are out of the viewport's range.
        BadLine{"{\"t\":1,\"press\":[540,960]}",
                "\"press\" must be a viewport point [x, y] with x and y from 0 to 1"},
        BadLine{"{\"t\":1,\"move\":[0.5,-0.1]}", "\"move\" must be a viewport point"},
        BadLine{"{\"t\":1,\"tap\":[0.1,0.2],\"release\":[0.1,0.2]}", "exactly one"},
        BadLine{"{\"t\":1}", "exactly one"}, BadLine{"{\"t\":1,\"key\":\"F13\"}", "must name a key"},
        BadLine{"{\"t\":1,\"down\":[0.1,0.2]}", "unknown key \"down\""},
        BadLine{"{\"t\":1,\"drag\":[[0,0],[1,1]]}", "\"drag\" must be {\"from\""},
        BadLine{"{\"t\":1,\"drag\":{\"from\":[0,0],\"to\":[1,1]}}", "\"drag\" needs \"duration\""},
        BadLine{"{\"t\":1,\"drag\":{\"from\":[0,0],\"to\":[2,1],\"duration\":1}}",
                "\"drag/to\" must be a viewport"},
        BadLine{"{\"t\":1,\"drag\":{\"from\":[0,0],\"to\":[1,1],\"duration\":-1}}",
                "\"drag/duration\" must be"},
        BadLine{"{\"t\":1,\"drag\":{\"from\":[0,0],\"to\":[1,1],\"duration\":1,\"ease\":1}}",
                "unknown key \"drag/ease\""},
        // Moments past the script's reach, which used to wrap round into the first frame.
        BadLine{"{\"t\":1e300,\"key\":\"L\"}", "\"t\" must be a number of seconds from 0 to 1000000"},
        BadLine{"{\"t\":1000000.001,\"key\":\"L\"}", "\"t\" must be a number of seconds from 0 to 1000000"},
        BadLine{"{\"frame\":1e18,\"key\":\"L\"}", "\"frame\" must be a frame number from 0 to 100000000"},
        BadLine{"{\"frame\":1000000000000000000,\"key\":\"L\"}", "\"frame\" must be a frame number"},
        BadLine{"{\"frame\":100000001,\"key\":\"L\"}", "\"frame\" must be a frame number"},
        BadLine{"{\"frame\":18446744073709551615,\"key\":\"L\"}", "\"frame\" must be a frame number"},
        BadLine{"{\"frame\":-1,\"key\":\"L\"}", "\"frame\" must be a frame number"},
        BadLine{"{\"t\":1,\"drag\":{\"from\":[0,0],\"to\":[1,1],\"duration\":1e300}}",
                "\"drag/duration\" must be a number of seconds from 0 to 1000000"}),
    // The case's place and the first words of its message: the line itself, JSON, would make a
    // long and unreadable test name.
    [](const auto& tested) {
        // The index keeps names unique where messages repeat, and its underscore means `name` is
        // never empty when back() is called below.
        std::string name = std::to_string(tested.index) + "_";
        // GoogleTest accepts only letters, digits and underscores, so each run of other characters
        // becomes one underscore. The length is tested just at such a character, so a word is
        // never cut: `"t" must be a number of seconds` with index 2 gives
        // 2_t_must_be_a_number_of_seconds, beyond 24 but whole.
        for (const char c : std::string_view(tested.param.message)) {
            if (std::isalnum(static_cast<unsigned char>(c)) != 0)
                name += c;
            else if (name.size() >= 24)
                break;  // at the end of a word
            else if (name.back() != '_')
                name += '_';
        }
        while (name.back() == '_') name.pop_back();
        return name;
    });

// A key may contain a null or a newline. Shown raw, these could cut a message short or split it
// over two lines, so they must appear as escapes.
TEST(ScriptedInput, KeysHoldingControlCharactersStayOnTheirErrorLine) {
    // Binary mode keeps the bytes as they are, with no newline translation.
    std::ifstream in(YEARSHOT_FIXTURES "/input/control_characters.jsonl", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ScriptedInput script;
    std::vector<std::string> errors;
    EXPECT_FALSE(script.readJsonLines(text, "taps.jsonl", kScreen, errors));
    EXPECT_THAT(
        errors,
        ::testing::ElementsAre(
            R"(taps.jsonl:1: unknown key "ta\u0000p")",
            R"(taps.jsonl:1: every line needs exactly one of "tap", "press", "move", "release", "drag", "key")",
            R"(taps.jsonl:2: unknown key "drag/spe\ned" (a drag has "from", "to" and "duration"))"));
}

// The limits are inclusive: exactly 1000000 s, frame 100000000 and a duration of 1000000 s are all
// accepted.
TEST(ScriptedInput, StepsAtTheLatestMomentsAreReadAndWaitForThem) {
    World world;
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    std::vector<std::string> errors;
    ASSERT_TRUE(
        script.readJsonLines("{\"t\":1000000,\"key\":\"L\"}\n"
                             "{\"frame\":100000000,\"key\":\"K\"}\n"
                             "{\"t\":1000000,\"drag\":{\"from\":[0,0],\"to\":[1,1],\"duration\":1000000}}",
                             "far.jsonl", kScreen, errors))
        << errors.front();
    const Ticks frame = world.fixedFrameTicks();
    // The drag starts at 1000000 s and lasts as long again, so it ends at 2000000 s. Frame
    // 100000000 at 60 a second is only about 1666667 s, so it comes earlier.
    EXPECT_EQ(script.lastMoment(frame), 2'000'000 * kTicksPerSecond) << "the drag's release is the last";
    world.runFrames(3);
    const InputSystem& input = InputSystem::of(world);
    EXPECT_FALSE(input.keyWentDown(Key::L));
    EXPECT_FALSE(input.pointerHeld());
    // One pending step per line; the drag counts once although it has both a press and a release.
    EXPECT_EQ(script.pendingCount(), 3u) << "nothing so far ahead fires early";
}

// Steps added in code do not pass the reader's range checks, so the conversion to ticks has to
// clamp by itself. Anything too late becomes the largest tick value, which acts as "never".
TEST(ScriptedInput, StepsAddedInCodeBeyondTheTickRangeWaitInsteadOfWrapping) {
    const Ticks frame = ticksPerFrame(60);
    const Ticks never = std::numeric_limits<Ticks>::max();
    // Each case overflows at another point: converting seconds, multiplying a frame number by the
    // ticks of a frame, adding a drag's duration to its start, and adding the tap's release to a
    // press already at the limit.
    const struct {
        const char* what;
        void (*add)(ScriptedInput&);
    } cases[] = {
        {"a time of 1e300 s", [](ScriptedInput& s) { s.key(When::seconds(1e300), Key::L); }},
        {"a frame whose start is past the range",
         [](ScriptedInput& s) { s.key(When::frame(std::numeric_limits<std::int64_t>::max() / 2), Key::L); }},
        {"a drag whose release is past the range",
         [](ScriptedInput& s) { s.drag(When::seconds(1.0), Vec2(0.0f), Vec2(1.0f), 1e300); }},
        {"a tap whose release is past the range",
         [](ScriptedInput& s) { s.tap(When::seconds(1e300), Vec2(0.0f)); }},
    };
    for (const auto& c : cases) {
        ScriptedInput script;
        c.add(script);
        EXPECT_EQ(script.lastMoment(frame), never) << c.what;
    }

    // The same extremes are now played, to show that a clamped moment does not fire in the first
    // frames.
    World world;
    auto& script = InputSystem::of(world).addSource<ScriptedInput>();
    script.key(When::seconds(1e300), Key::L);
    // The start is within reach and just the end is clamped, so the press happens in the next
    // frame. Three frames of so long a drag cover almost none of its 100 pixels.
    script.drag(When::nextFrame(), Vec2(0.0f), Vec2(100.0f, 0.0f), 1e300);
    const InputSystem& input = InputSystem::of(world);
    world.runFrames(3);
    EXPECT_FALSE(input.keyWentDown(Key::L));
    EXPECT_TRUE(input.pointerHeld()) << "a drag that never ends is still held";
    EXPECT_LT(input.pointerPosition().x, 1e-6f) << "and has barely moved";
    EXPECT_EQ(script.lastMoment(world.fixedFrameTicks()), never);
}

}  // namespace
}  // namespace ys
