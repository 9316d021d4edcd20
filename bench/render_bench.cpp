// Frame cost of the showcase scene at the default portrait size (540 x 960), drawn offscreen
// with the same SDL and GL ES code a window uses (Mesa's software GL here, so the numbers are
// CPU numbers). Reports the renderer's draw calls and what it drew per frame.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <filesystem>
#include <memory>

#include "app/AppContext.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/window/Window.h"

namespace ys {
namespace {

struct Showcase {
    std::unique_ptr<Window> window;
    std::unique_ptr<app::AppContext> app;
    Renderer* renderer = nullptr;

    Showcase() {
        WindowOptions options;
        options.offscreen = true;
        window = Window::open(options);
        if (!window) return;
        app::CommonOptions common;
        common.dataDir = (std::filesystem::temp_directory_path() / "yearshot-render-bench").string();
        common.seed = 1;
        app = std::make_unique<app::AppContext>(common);
        renderer = &app->world->addSystem<Renderer>(*app->world);
        renderer->setViewportSize(window->drawableWidth(), window->drawableHeight());
        app->world->scenes().loadScene("Showcase");
        app->world->runFor(1.0);  // particles and trails filled in
    }
    ~Showcase() {
        if (renderer != nullptr) renderer->releaseGpu();
    }
};

void report(benchmark::State& state, const Renderer& renderer) {
    const RenderStats& s = renderer.stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["objects"] = s.objects;
    state.counters["particles"] = s.particles;
    state.counters["uiQuads"] = s.uiQuads;
    state.counters["triangles"] = s.triangles;
}

/// A whole frame: game step, draw, and the GPU finishing it.
void BM_ShowcaseFrame(benchmark::State& state) {
    Showcase scene;
    if (scene.renderer == nullptr) return state.SkipWithError("no offscreen GL ES 3 context");
    for (auto _ : state) {
        scene.app->world->runFrame();
        glFinish();
    }
    report(state, *scene.renderer);
}
BENCHMARK(BM_ShowcaseFrame)->Unit(benchmark::kMillisecond);

/// Drawing alone, the scene standing still.
void BM_ShowcaseDraw(benchmark::State& state) {
    Showcase scene;
    if (scene.renderer == nullptr) return state.SkipWithError("no offscreen GL ES 3 context");
    for (auto _ : state) {
        scene.renderer->draw(*scene.app->world);
        glFinish();
    }
    report(state, *scene.renderer);
}
BENCHMARK(BM_ShowcaseDraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ys

BENCHMARK_MAIN();
