/*
 * Drives a real-time loop over an offscreen window and checks how window events, pauses and stop
 * requests reach the world. SDL events are pushed into the queue and handled by the next
 * runOnce(). The listener records hooks in heard and the loop's event callback records event types
 * in seen, so tests compare those lists with the world's frame count.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/RealTimeLoop.h"
#include "platform/window/Window.h"
#include "platform/world/World.h"

namespace ys {
namespace {

/// Writes down the app hooks it hears and the frames it sees.
class Listener : public Component {
  public:
    std::vector<std::string>* heard = nullptr;
    void everyFrame() override { heard->push_back("frame"); }
    void appPaused(bool paused) override { heard->push_back(paused ? "paused" : "resumed"); }
    void appQuit() override { heard->push_back("quit"); }
};

class RealTimeLoopGL : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOptions options;
        options.offscreen = true;
        options.width = 64;
        options.height = 64;
        window = Window::open(options);
        // The skip returns from SetUp and keeps the test body from running, so tests can use loop
        // without checking it for null.
        if (!window) GTEST_SKIP() << "no offscreen GL ES 3 context here";
        world.createObject("Listener").addComponent<Listener>().heard = &heard;
        loop = std::make_unique<RealTimeLoop>(world, *window, nullptr);
        loop->setFixedStep(true);
        loop->onEvent = [this](const SDL_Event& e) { seen.push_back(e.type); };
    }

    static void push(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }

    std::unique_ptr<Window> window;
    World world;
    // Declared after the window and the world it refers to, so it is destroyed before them.
    std::unique_ptr<RealTimeLoop> loop;
    std::vector<std::string> heard;
    std::vector<Uint32> seen;
};

TEST_F(RealTimeLoopGL, GoingToTheBackgroundPausesTheWorldAndStopsItsFrames) {
    ASSERT_TRUE(loop->runOnce());
    push(SDL_APP_WILLENTERBACKGROUND);
    ASSERT_TRUE(loop->runOnce());
    ASSERT_TRUE(loop->runOnce());
    EXPECT_TRUE(loop->paused());
    push(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_TRUE(loop->runOnce());
    // The two calls in the background add only "paused", once. The call that handles the return to
    // the foreground resumes and also runs a frame, hence a count of 2.
    EXPECT_EQ(heard, (std::vector<std::string>{"frame", "paused", "resumed", "frame"}));
    EXPECT_EQ(world.frameCount(), 2);
}

TEST_F(RealTimeLoopGL, ClosingEndsTheLoopWithOneQuitAndEveryEventReachesTheInputHook) {
    push(SDL_KEYDOWN);
    push(SDL_QUIT);
    EXPECT_FALSE(loop->runOnce());
    // A second call after closing must still return false and must not send another quit.
    EXPECT_FALSE(loop->runOnce());
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "quit"), 1);
    EXPECT_EQ(world.frameCount(), 0) << "no frame after the window closed";
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<Uint32>(SDL_KEYDOWN)), seen.end());
}

TEST_F(RealTimeLoopGL, FixedStepRunsOneTargetFrameEach) {
    world.setTargetFrameRate(30);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop->runOnce());
    // Three frames at 30 per second are a tenth of a second of world time, however long the calls
    // really took.
    EXPECT_EQ(world.now(), 3 * ticksPerFrame(30));
}

TEST_F(RealTimeLoopGL, ShouldStopEndsTheLoopWithQuit) {
    loop->shouldStop = [this] { return world.frameCount() >= 5; };
    loop->run();
    EXPECT_EQ(world.frameCount(), 5);
    EXPECT_EQ(heard.back(), "quit");
}

}  // namespace
}  // namespace ys
