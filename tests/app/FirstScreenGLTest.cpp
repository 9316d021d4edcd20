// The shipped game's start as `yearshot play` makes it, drawn offscreen: the loading screen's
// first frame readies only what it draws with, and everything else is ready before the run.
#include <gtest/gtest.h>

#include <memory>

#include "app/AppContext.h"
#include "level/GameManager.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderProgram.h"
#include "platform/scene/SceneManager.h"
#include "platform/window/Window.h"
#include "support/TempDir.h"

namespace ys {
namespace {

// Each test here runs once per quality tier, in a fresh window and world. renderer_ only points at
// the system added to app_'s world, so it must not be used once app_ is gone.
class FirstScreenGL : public ::testing::TestWithParam<RenderQuality> {
  protected:
    void SetUp() override {
        WindowOptions options;
        options.offscreen = true;
        window_ = Window::open(options);
        // Skipping leaves SetUp at once, but gtest still calls TearDown, with app_ and renderer_
        // unset.
        if (!window_) GTEST_SKIP() << "no offscreen GL ES 3 context here";
        app::CommonOptions common;
        common.assets = YEARSHOT_SOURCE_DIR "/assets";
        app_ = std::make_unique<app::AppContext>(common, app::Reproducible::Yes);
        ASSERT_TRUE(world().scenes().loadScene(0));
        ASSERT_EQ(world().scenes().activeSceneName(), "Giris");
        renderer_ = &world().addSystem<Renderer>(world());
        renderer_->setQuality(GetParam());
        renderer_->setViewportSize(window_->drawableWidth(), window_->drawableHeight());
    }
    void TearDown() override {
        // Still null when SetUp skipped or stopped at a failed assertion. The GPU objects go here,
        // while the window and its context are still alive.
        if (renderer_ != nullptr) renderer_->releaseGpu();
    }

    World& world() { return *app_->world; }

    // Declared before app_ so that it is destroyed after it: members go in reverse order, and the
    // GL context must outlive the world that draws with it.
    std::unique_ptr<Window> window_;
    std::unique_ptr<app::AppContext> app_;
    Renderer* renderer_ = nullptr;
};

TEST_P(FirstScreenGL, TheLoadingScreenReadiesItsOwnProgramAndTheRestIsReadyBeforeTheRun) {
    // The counter is static and runs on across tests, so only differences mean anything.
    const int before = ShaderProgram::built();
    renderer_->prepare(world());
    EXPECT_EQ(ShaderProgram::built() - before, 1) << "the loading screen is UI alone";
    EXPECT_GT(renderer_->pendingWarmUps(), 0);

    const int prepared = ShaderProgram::built();
    world().runFrame();
    EXPECT_EQ(ShaderProgram::built(), prepared) << "the first frame builds nothing";

    // Gives the loading screen at most 240 frames and stops at the first one that leaves it. The
    // assertion below tells a scene change from a timeout.
    for (int i = 0; i < 240 && world().scenes().activeSceneName() == "Giris"; ++i) world().runFrame();
    ASSERT_EQ(world().scenes().activeSceneName(), "Level1");
    // The start screen waiting for its tap.
    world().runFrames(10);
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_FALSE(GameManager::instance->started);
    EXPECT_EQ(renderer_->pendingWarmUps(), 0);

    // The baseline for the run: a program built in either block of 30 frames raises the count, and
    // the two checks tell which block did it.
    const int ready = ShaderProgram::built();
    GameManager::instance->startGame();
    world().runFrames(30);
    ASSERT_TRUE(GameManager::instance->started);
    EXPECT_EQ(ShaderProgram::built(), ready) << "halfway";
    world().runFrames(30);
    EXPECT_EQ(ShaderProgram::built(), ready) << "no frame of the run builds a program";
}

TEST(FirstScreenStart, AReturningPlayersStartLoadsTheProgramsTheFirstStartKept) {
    WindowOptions options;
    options.offscreen = true;
    const std::unique_ptr<Window> window = Window::open(options);
    if (!window) GTEST_SKIP() << "no offscreen GL ES 3 context here";
    GLint formats = 0;
    // With no binary format the driver cannot give a compiled program back, so the first start
    // could keep nothing for the second.
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats == 0) GTEST_SKIP() << "this GL hands out no program binaries";
    const test::TempDir data;
    app::CommonOptions common;
    common.assets = YEARSHOT_SOURCE_DIR "/assets";
    common.dataDir = data.path().string();
    // One whole start: the context is built, prepared and destroyed inside the call, and only the
    // data directory carries over to the next. It returns how many programs were loaded, not
    // built. EXPECT is used because ASSERT cannot return from a lambda with a result.
    const auto start = [&] {
        app::AppContext app(common);
        EXPECT_TRUE(app.world->scenes().loadScene(0));
        Renderer& renderer = app.world->addSystem<Renderer>(*app.world);
        renderer.setViewportSize(window->drawableWidth(), window->drawableHeight());
        const int loaded = ShaderProgram::loaded();
        renderer.prepare(*app.world);
        renderer.releaseGpu();
        return ShaderProgram::loaded() - loaded;
    };
    EXPECT_EQ(start(), 0) << "a first start compiles";
    EXPECT_FALSE(std::filesystem::is_empty(data / "shaders"));
    EXPECT_EQ(start(), 1) << "the loading screen's one program, loaded";

    // A run without a data directory, after them, keeps nothing anywhere.
    const app::AppContext reproducible(app::CommonOptions{}, app::Reproducible::Yes);
    const std::string vertex = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
    const std::string fragment =
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    // The first program is a temporary, gone after this statement. The second has identical
    // sources, so it would come from a binary if the first build had been kept.
    ShaderProgram(vertex, fragment).build();
    ShaderProgram again(vertex, fragment);
    again.build();
    EXPECT_FALSE(again.fromBinary());
}

// The generator turns the tier into the test name's suffix, Low or High.
INSTANTIATE_TEST_SUITE_P(Tiers, FirstScreenGL, ::testing::Values(RenderQuality::Low, RenderQuality::High),
                         [](const auto& tier) { return tier.param == RenderQuality::Low ? "Low" : "High"; });

}  // namespace
}  // namespace ys
