// Rendered frames at the default portrait size (540 x 960), drawn offscreen with the same SDL
// and GL ES code a window uses (Mesa's software GL here, so the numbers are CPU numbers): the
// first level's start screen, the first level while the rig fires its top gun, and the
// engine's showcase. Each reports the renderer's draw calls per frame (shadows included) and
// what it drew.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Level1Firing.h"
#include "app/AppContext.h"
#include "level/GameManager.h"
#include "platform/data/Store.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Haptics.h"
#include "platform/window/Window.h"
#include "rig/GunParentScript.h"

namespace ys {
namespace {

/// Taps cost nothing here: the local stand-in writes each one to the outbox in SQLite.
class QuietHaptics final : public Haptics {
  public:
    void lightImpact() override {}
    void mediumImpact() override {}
};

struct Scene {
    std::unique_ptr<Window> window;
    std::unique_ptr<app::AppContext> app;
    QuietHaptics haptics;
    Renderer* renderer = nullptr;
    std::string problem;

    explicit Scene(RenderQuality quality) {
        WindowOptions options;
        options.offscreen = true;
        window = Window::open(options);
        if (!window) {
            problem = "no offscreen GL ES 3 context";
            return;
        }
        app::CommonOptions common;
        common.dataDir = (std::filesystem::temp_directory_path() / "yearshot-render-bench").string();
        common.seed = 1;
        app = std::make_unique<app::AppContext>(common, app::Reproducible::Yes);
        app->world->provide<Haptics>(&haptics);
        renderer = &app->world->addSystem<Renderer>(*app->world);
        renderer->setQuality(quality);
        // Only the measured frames are drawn: the game runs into position undrawn.
        renderer->setDrawEveryFrame(false);
        renderer->setViewportSize(window->drawableWidth(), window->drawableHeight());
    }
    ~Scene() {
        if (renderer != nullptr) renderer->releaseGpu();
    }

    bool load(const char* name) {
        if (!problem.empty()) return false;
        if (!app->world->scenes().loadScene(name)) problem = std::string(name) + " did not load";
        return problem.empty();
    }

    /// Level1 with the rig holding its top firearm and firing every 0.05 s, standing on the
    /// track's first stretch so the level never ends; every pooled bullet and spark has gone
    /// round once.
    bool startFiring() {
        if (!problem.empty()) return false;
        problem = bench::startFiring(*app->world);
        return problem.empty();
    }
};

void report(benchmark::State& state, const Renderer& renderer) {
    const RenderStats& s = renderer.stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["objects"] = s.objects;
    state.counters["shadowCasters"] = s.shadowCasters;
    state.counters["particles"] = s.particles;
    state.counters["uiQuads"] = s.uiQuads;
    state.counters["coveredRows"] = s.coveredRows;
    state.counters["triangles"] = s.triangles;
}

/// Drawing one frame and the GPU finishing it, the game standing still between frames (its
/// own cost is in firing_bench).
void measureDraw(benchmark::State& state, Scene& scene) {
    if (!scene.problem.empty()) return state.SkipWithError(scene.problem.c_str());
    // The meshes' and pictures' first upload happens once, as the scene's first frame.
    scene.renderer->draw(*scene.app->world);
    glFinish();
    for (auto _ : state) {
        scene.renderer->draw(*scene.app->world);
        glFinish();
    }
    report(state, *scene.renderer);
}

void RenderedFrameLevel1Firing(benchmark::State& state, RenderQuality quality) {
    Scene scene(quality);
    scene.startFiring();
    measureDraw(state, scene);
}

void RenderedFrameStartScreen(benchmark::State& state, RenderQuality quality) {
    Scene scene(quality);
    scene.load("Level1");
    if (scene.problem.empty()) scene.app->world->runFor(1.0);
    measureDraw(state, scene);
}

BENCHMARK_CAPTURE(RenderedFrameLevel1Firing, low, RenderQuality::Low)
    ->Name("RenderedFrame/Level1Firing/low")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderedFrameLevel1Firing, high, RenderQuality::High)
    ->Name("RenderedFrame/Level1Firing/high")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderedFrameStartScreen, low, RenderQuality::Low)
    ->Name("RenderedFrame/StartScreen/low")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderedFrameStartScreen, high, RenderQuality::High)
    ->Name("RenderedFrame/StartScreen/high")
    ->Unit(benchmark::kMillisecond);

/// A whole frame of the showcase: game step, draw, and the GPU finishing it.
void BM_ShowcaseFrame(benchmark::State& state) {
    Scene scene(RenderQuality::High);
    if (!scene.load("Showcase")) return state.SkipWithError(scene.problem.c_str());
    scene.app->world->runFor(1.0);  // particles and trails filled in
    scene.renderer->setDrawEveryFrame(true);
    for (auto _ : state) {
        scene.app->world->runFrame();
        glFinish();
    }
    report(state, *scene.renderer);
}
BENCHMARK(BM_ShowcaseFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ys

BENCHMARK_MAIN();
