// The whole game frame against Bullet's own simulation step, measured in the same frames: the
// first level with the rig holding its top firearm and firing every 0.05 s, as firing_bench
// plays it. Everything the game and the engine do around Bullet is the difference; the goal is
// a ratio (game frame / Bullet step) of at most 1.3.

#include <benchmark/benchmark.h>

#include <chrono>

#include "Level1Firing.h"
#include "app/AppContext.h"
#include "level/GameManager.h"
#include "platform/data/Store.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Haptics.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"

namespace ys {
namespace {

constexpr int kFramesPerMinute = 60 * 60;

void GameFrameVsBulletStep(benchmark::State& state) {
    app::AppContext app(app::CommonOptions{}, app::Reproducible::Yes);
    World& world = *app.world;
    bench::DeviceHaptics haptics;
    world.provide<Haptics>(&haptics);
    if (const std::string problem = bench::startFiring(world); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }

    const PhysicsSystem& physics = PhysicsSystem::of(world);
    const std::int64_t stepsBefore = physics.stepCount();
    const std::chrono::nanoseconds bulletBefore = physics.bulletStepTime();
    std::chrono::nanoseconds frames{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.runFrame();
        frames += std::chrono::steady_clock::now() - start;
    }
    const double count = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double frameUs = std::chrono::duration<double, std::micro>(frames).count() / count;
    const double bulletUs =
        std::chrono::duration<double, std::micro>(physics.bulletStepTime() - bulletBefore).count() / count;
    state.counters["game_frame_us"] = frameUs;
    state.counters["bullet_step_us"] = bulletUs;
    state.counters["ratio"] = bulletUs > 0.0 ? frameUs / bulletUs : 0.0;
    state.counters["steps_per_frame"] = static_cast<double>(physics.stepCount() - stepsBefore) / count;
}
BENCHMARK(GameFrameVsBulletStep)->Iterations(kFramesPerMinute)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ys

BENCHMARK_MAIN();
