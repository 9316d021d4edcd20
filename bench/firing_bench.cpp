// Continuous firing in the first level: the rig holds its top firearm and fires every 0.05 s,
// each shot a pooled bullet with its trail and a pooled spark, for a minute of frames (3600 at
// 60 fps). Reports the game's CPU time per frame (headless: no drawing) and heap allocations
// per frame in steady state (expected: 0).

#include <benchmark/benchmark.h>

#include <algorithm>

#include "Level1Firing.h"
#include "app/AppContext.h"
#include "level/GameManager.h"
#include "platform/data/Store.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Haptics.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"

#include "support/CountingNew.h"

namespace ys {
namespace {

constexpr int kFramesPerMinute = 60 * 60;

void ContinuousFiring(benchmark::State& state) {
    app::AppContext app(app::CommonOptions{}, app::Reproducible::Yes);
    World& world = *app.world;
    bench::DeviceHaptics haptics;
    world.provide<Haptics>(&haptics);
    if (const std::string problem = bench::startFiring(world); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }

    long allocations = 0;
    for (auto _ : state) allocations += test::allocationsDuring([&] { world.runFrame(); });
    state.counters["haptic_taps"] = haptics.taps;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(ContinuousFiring)->Iterations(kFramesPerMinute)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ys

BENCHMARK_MAIN();
