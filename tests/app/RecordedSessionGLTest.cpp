/*
 * Plays a level in a real window with synthetic mouse, finger and key events, records it to a
 * file, then replays that file through the command line and demands the same values at the same
 * times. A system inside the played world does both halves of the work: it queues the events at
 * chosen frames and keeps a trace of the watched values. The replay's printed lines are compared
 * with that trace one by one. The played world must be gone before the replay starts. A second
 * test covers recordings that cannot begin.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppContext.h"
#include "app/Cli.h"
#include "app/WindowRunner.h"
#include "platform/core/System.h"
#include "platform/input/InputRecording.h"
#include "platform/scene/SceneManager.h"
#include "rig/GunParentScript.h"
#include "support/TempDir.h"

namespace ys::app {
namespace {

using Json = nlohmann::json;

/// A float as `yearshot run` prints it: the shortest text that reads back as that float.
Json printed(float v) {
    // A float turned straight into a double would carry its rounding error into the JSON: 0.1f
    // would become 0.10000000149 where the printed line reads 0.1. Going through the shortest text
    // gives the same double that parsing the line gives, so values can be compared exactly.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::strtod(std::string(text, end).c_str(), nullptr);
}

// Rounds to four decimals, so frame 20 at 60 frames a second gives 0.3333.
double printedSeconds(Ticks now) {
    return std::round(secondsFromTicks(now) * 10000.0) / 10000.0;
}

/// The player's hand: at the end of chosen frames it puts SDL events in the window's queue,
/// which the window loop hands to the game at the next frame, as it does a real mouse's and
/// finger's. It also notes the watched values after every frame, as `yearshot run` prints them.
class Player : public System {
  public:
    // Keyed by the world's frame count. An event queued at the end of frame 20 reaches the game in
    // frame 21. The window's id is passed in because the window does not exist yet when the
    // actions are set up.
    std::map<std::int64_t, std::function<void(Uint32 window)>> at;
    std::vector<Json> lines;

    // A fatal assertion leaves only this method, so without a rig nothing is added and the run
    // goes on with the failure recorded.
    void note(World& world) {
        const SceneObject* rig = world.find("Player");
        ASSERT_NE(rig, nullptr);
        const Vec3 p = rig->transform().position();
        add(world, "Player:transform.position", Json{printed(p.x), printed(p.y), printed(p.z)});
        add(world, "Player:GunParentScript.currentPower", rig->getComponent<GunParentScript>()->currentPower);
    }

    // The values are noted before the frame's events are queued, so a line shows what this frame
    // did and not what the coming input will do.
    void render(World& world) override {
        note(world);
        const auto due = at.find(world.frameCount());
        if (due == at.end()) return;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
        due->second(SDL_GetWindowID(window));
    }

  private:
    // Keeps a line only when the value differs from the last one kept for its path. The first
    // value of a path is always kept, since there is nothing to compare it with.
    void add(World& world, const std::string& path, const Json& value) {
        if (last_.contains(path) && last_[path] == value) return;
        last_[path] = value;
        lines.push_back({{"t", printedSeconds(world.now())}, {"path", path}, {"value", value}});
    }
    std::map<std::string, Json> last_;
};

// SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
// error, so anything but 1 would mean lost input.
void push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Serves both press and release, chosen by the type. Positions are window pixels counted from the
// top left.
void mouseButton(Uint32 window, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

void mouseMotion(Uint32 window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

// Finger positions are fractions of the window from 0 to 1, unlike the mouse's pixels. The id
// tells one finger from another over its down, motion and up events.
void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
}

void keyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    push(e);
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The play and the replay share the scene, the seed and the length of 2.5 seconds; a difference in
// any of them would make the traces part.
TEST(RecordedSession, APlayedSessionReplaysWithTheSameValuesAtTheSameTimes) {
    ys::test::TempDir dir;
    const auto file = dir / "session.jsonl";
    std::vector<Json> played;
    {
        CommonOptions common;
        common.dataDir = (dir / "played").string();
        common.seed = 7;
        // Gone before the replay: the game keeps a few of its components in statics.
        AppContext app(common);
        World& world = *app.world;
        ASSERT_TRUE(world.scenes().loadScene("Level1"));
        Player& player = world.addSystem<Player>();
        // Notes the loaded scene's values before the first frame, so the trace begins with the
        // starting position and power.
        player.note(world);

        // A mouse tap starts the run; a mouse drag steers right with several moves in a frame;
        // a finger steers back left while a second finger and the mouse are ignored; then a key.
        player.at[20] = [](Uint32 w) { mouseButton(w, SDL_MOUSEBUTTONDOWN, 135, 300); };
        player.at[21] = [](Uint32 w) { mouseButton(w, SDL_MOUSEBUTTONUP, 135, 300); };
        player.at[40] = [](Uint32 w) { mouseButton(w, SDL_MOUSEBUTTONDOWN, 100, 400); };
        for (int f = 41; f < 70; ++f)
            player.at[f] = [f](Uint32 w) {
                // Two moves in each frame: frame 41 sends x 102 then 103, frame 69 sends 158 then
                // 159, and the release follows at 160.
                mouseMotion(w, 100 + 2 * (f - 40), 400);
                mouseMotion(w, 101 + 2 * (f - 40), 401);
            };
        player.at[70] = [](Uint32 w) { mouseButton(w, SDL_MOUSEBUTTONUP, 160, 401); };
        player.at[85] = [](Uint32) { finger(SDL_FINGERDOWN, 4, 0.6f, 0.8f); };
        for (int f = 86; f < 110; ++f)
            player.at[f] = [f](Uint32 w) {
                // One hundredth of the width to the left per frame: by frame 109 the finger is at
                // 0.6 - 0.24 = 0.36, where it is lifted in frame 110.
                finger(SDL_FINGERMOTION, 4, 0.6f - 0.01f * static_cast<float>(f - 85), 0.8f);
                // These repeated presses and the mouse moves come while finger 4 is still down, so
                // neither may show up in the recording.
                finger(SDL_FINGERDOWN, 9, 0.9f, 0.9f);
                mouseMotion(w, 10, 10);
            };
        player.at[110] = [](Uint32) {
            finger(SDL_FINGERUP, 4, 0.36f, 0.8f);
            finger(SDL_FINGERUP, 9, 0.9f, 0.9f);
        };
        player.at[125] = [](Uint32) { keyDown(SDLK_l); };

        std::string why;
        const auto recording = InputRecording::open(file, why);
        ASSERT_NE(recording, nullptr) << why;
        // The replay is given neither scene nor seed on its command line, so both have to be noted
        // here.
        recording->note("scene", "Level1");
        recording->note("seed", 7);
        WindowRunOptions options;
        options.seconds = 2.5;
        // Small, so the frames draw quickly.
        options.width = 270;
        options.height = 480;
        options.record = recording.get();
        std::ostringstream err;
        ASSERT_EQ(runWithWindow(world, options, err), 0) << err.str();
        ASSERT_TRUE(recording->good());
        // Copied out because the player belongs to the world, which ends with this block.
        played = player.lines;
    }

    const std::string script = readText(file);
    // Setting KEEP_RECORDING to a file name keeps a copy of the session after the temporary folder
    // is gone.
    if (const char* keep = std::getenv("KEEP_RECORDING")) std::ofstream(keep) << script;
    const auto header = InputRecording::readHeader(script);
    ASSERT_TRUE(header.has_value()) << script;
    EXPECT_EQ(*header, (Json{{"scene", "Level1"}, {"seed", 7}, {"width", 270}, {"height", 480}}));
    // Pressed at the end of frame 20, so it counts from frame 21: 21 / 60 = 0.35 s. Pixel 135 of
    // 270 is 0.5, and 300 of 480 from the top is 1 - 0.625 = 0.375 from the bottom.
    EXPECT_NE(script.find(R"({"t":0.35,"press":[0.5,0.375]})"), std::string::npos) << script;
    // Queued at the end of frame 125, so it arrives in frame 126: 126 / 60 = 2.1 s.
    EXPECT_NE(script.find(R"({"t":2.1,"key":"L"})"), std::string::npos) << script;

    // The scene, the seed and the screen come from the recording's header.
    std::vector<std::string> args = {"yearshot",
                                     "run",
                                     "--input",
                                     file.string(),
                                     "--until",
                                     "2.5",
                                     "--ad-cards",
                                     "--watch",
                                     "Player:transform.position",
                                     "--watch",
                                     "Player:GunParentScript.currentPower"};
    // The pointers look into the strings of args, which must stay alive and unchanged until the
    // command returns.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream runErr;
    ASSERT_EQ(runCli(static_cast<int>(argv.size()), argv.data(), out, runErr), 0) << runErr.str();
    EXPECT_EQ(runErr.str().find("note:"), std::string::npos) << runErr.str();
    std::vector<Json> replayed;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) replayed.push_back(Json::parse(line));

    // Only the primary pointer is kept: the tap, the mouse drag and the first finger.
    std::size_t presses = 0;
    for (std::size_t at = script.find("\"press\""); at != std::string::npos;
         at = script.find("\"press\"", at + 1))
        ++presses;
    EXPECT_EQ(presses, 3u) << script;

    // The drags steered right, then back left, and the key added 10 years.
    float right = 0.0f;
    // The last x and the last power of the trace, since every later line overwrites them; right
    // keeps the largest x.
    float last = 0.0f;
    int power = 0;
    for (const Json& line : played) {
        if (line["path"] == "Player:GunParentScript.currentPower") power = line["value"];
        if (line["path"] != "Player:transform.position") continue;
        last = line["value"][0];
        right = std::max(right, last);
    }
    EXPECT_GT(right, 0.5f);
    EXPECT_LT(last, right - 0.5f);
    EXPECT_EQ(power, 15);
    // Guards against two nearly empty traces agreeing with each other.
    ASSERT_GT(played.size(), 100u);
    // The sizes are settled first, so the loop can index both lists; it stops at the first line
    // that differs.
    ASSERT_EQ(replayed.size(), played.size());
    for (std::size_t i = 0; i < replayed.size(); ++i) ASSERT_EQ(replayed[i], played[i]) << "line " << i;
}

// A recording that cannot be opened is a failure of the run and exits with 1; asking for one
// without a window is wrong usage and exits with 2.
TEST(RecordedSession, AFileThatCannotBeWrittenStopsPlayBeforeItStarts) {
    ys::test::TempDir dir;
    const std::string file = (dir / "no" / "such" / "folder" / "session.jsonl").string();
    const std::vector<std::string> args = {"yearshot", "--data-dir", dir.path().string(),
                                           "play",     "--record",   file};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runCli(static_cast<int>(argv.size()), argv.data(), out, err), 1);
    EXPECT_EQ(err.str(),
              "yearshot: cannot write the recording \"" + file + "\": No such file or directory\n");
    EXPECT_EQ(out.str(), "") << "no frame ran, nothing was logged";

    // Headless there is no player to record.
    const std::vector<std::string> headless = {"yearshot", "play", "--headless", "--record", file};
    std::vector<const char*> headlessArgv;
    for (const std::string& a : headless) headlessArgv.push_back(a.c_str());
    EXPECT_EQ(runCli(static_cast<int>(headlessArgv.size()), headlessArgv.data(), out, err), 2);
}

}  // namespace
}  // namespace ys::app
