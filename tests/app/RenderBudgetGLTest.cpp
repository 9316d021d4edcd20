// The draw calls of the first level's frames, shadows included, at both quality tiers: a
// machine-independent count, so the budget holds on every device.
#include <gtest/gtest.h>

#include <memory>

#include "app/AppContext.h"
#include "level/GameManager.h"
#include "platform/data/Store.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/window/Window.h"
#include "rig/GunParentScript.h"

namespace ys {
namespace {

// The most draw calls one frame may take, shared by both tiers and both tests.
constexpr int kDrawCallBudget = 150;

class RenderBudgetGL : public ::testing::TestWithParam<RenderQuality> {
  protected:
    // Without a context the skip leaves here before the renderer is set, and the test body does
    // not run.
    void SetUp() override {
        WindowOptions options;
        options.offscreen = true;
        window_ = Window::open(options);
        if (!window_) GTEST_SKIP() << "no offscreen GL ES 3 context here";
        app_ = std::make_unique<app::AppContext>(app::CommonOptions{}, app::Reproducible::Yes);
        renderer_ = &app_->world->addSystem<Renderer>(*app_->world);
        renderer_->setQuality(GetParam());
        renderer_->setViewportSize(window_->drawableWidth(), window_->drawableHeight());
        // Running the world then draws nothing by itself; a test draws the one frame it wants to
        // count.
        renderer_->setDrawEveryFrame(false);
        ASSERT_TRUE(app_->world->scenes().loadScene("Level1"));
    }
    // The GPU objects are released while the window and its context still exist. After a skipped
    // set-up the pointer is null and there is nothing to release.
    void TearDown() override {
        if (renderer_ != nullptr) renderer_->releaseGpu();
    }

    // Draws the world as it stands and returns that frame's count; the statistics read afterwards
    // belong to the same frame.
    int drawCalls() {
        renderer_->draw(*app_->world);
        return renderer_->stats().drawCalls;
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<app::AppContext> app_;
    Renderer* renderer_ = nullptr;
};

TEST_P(RenderBudgetGL, TheStartScreenFitsTheBudget) {
    app_->world->runFor(1.0);
    EXPECT_LE(drawCalls(), kDrawCallBudget);
    const RenderStats& stats = renderer_->stats();
    // The low tier counts blob shadows and the high tier shadow casters, so each is checked by its
    // own number.
    EXPECT_GT(GetParam() == RenderQuality::Low ? stats.blobShadows : stats.shadowCasters, 0)
        << "shadows are counted in";
}

TEST_P(RenderBudgetGL, Level1FiringTheTopGunFitsTheBudget) {
    World& world = *app_->world;
    ASSERT_NE(GunParentScript::instance, nullptr);
    GunParentScript& rig = *GunParentScript::instance;
    world.store().setInt("StartPower", 1450);
    GameManager::instance->startGame();
    rig.currentPower = 1450;
    rig.startSequence(rig.LevelUp(1));
    // Keeps the rig from running down the track while the shots build up.
    rig.forwardSpeed = 0.0f;
    world.runFor(2.0);
    // Without this, a gun that never fires would pass the budget with an empty stream.
    ASSERT_TRUE(rig.canShoot);
    rig.currentShootInterval = 0.05f;
    // A frame as the first bolts fly and one with the whole stream out to the far end.
    world.runFor(0.3);
    EXPECT_LE(drawCalls(), kDrawCallBudget) << "the first shots";
    // Brings the firing time to 0.3 + 4.7 = 5 seconds.
    world.runFor(4.7);
    EXPECT_LE(drawCalls(), kDrawCallBudget) << "a full stream of shots";
    EXPECT_GT(renderer_->stats().particles, 0) << "firing, with its sparks";
}

INSTANTIATE_TEST_SUITE_P(Tiers, RenderBudgetGL, ::testing::Values(RenderQuality::Low, RenderQuality::High),
                         [](const auto& tier) { return tier.param == RenderQuality::Low ? "Low" : "High"; });

}  // namespace
}  // namespace ys
