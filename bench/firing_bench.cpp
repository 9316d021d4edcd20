// Continuous firing in the first level: the rig holds its top firearm and fires every 0.05 s,
// each shot a pooled bullet with its trail and a pooled spark, for a minute of frames (3600 at
// 60 fps). Reports the game's CPU time per frame (headless: no drawing) and heap allocations
// per frame in steady state (expected: 0).

#include <benchmark/benchmark.h>

#include <algorithm>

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

/// A phone's vibration motor: taps cost the game nothing. The app's local stand-in writes every
/// tap to the event outbox in SQLite, which is the stand-in's cost, not the game's.
class DeviceHaptics final : public Haptics {
  public:
    void lightImpact() override { ++taps; }
    void mediumImpact() override { ++taps; }
    int taps = 0;
};

void ContinuousFiring(benchmark::State& state) {
    app::AppContext app(app::CommonOptions{}, app::Reproducible::Yes);
    World& world = *app.world;
    DeviceHaptics haptics;
    world.provide<Haptics>(&haptics);
    world.store().setInt("StartPower", 1450);
    if (!world.scenes().loadScene("Level1") || GunParentScript::instance == nullptr ||
        GameManager::instance == nullptr) {
        state.SkipWithError("Level1 did not load");
        return;
    }
    GunParentScript& rig = *GunParentScript::instance;
    GameManager::instance->startGame();
    rig.currentPower = 1450;
    rig.startSequence(rig.LevelUp(1));
    // The rig runs straight on; keep it on the track's first stretch so the level never ends.
    rig.forwardSpeed = 0.0f;
    world.runFor(2.0);
    if (!rig.canShoot) {
        state.SkipWithError("the top model of Level1 does not fire");
        return;
    }
    rig.currentShootInterval = 0.05f;
    // Every pooled bullet and spark goes round once before measuring.
    world.runFor(5.0);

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
