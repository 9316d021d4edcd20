// A minute of Level1 played through, over and over: the rig runs the track with a firearm, its
// bullets strike down, cut and (past the finish line) ragdoll the enemies, the finish run ends
// the level, and the level is loaded again. Reports the game's CPU time per frame (headless: no
// drawing) and heap allocations per frame in the frames that load nothing, ours (operator new)
// and Bullet's (its aligned allocator) apart.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/AppContext.h"
#include "level/GameManager.h"
#include "platform/data/Store.h"
#include "platform/physics/BulletHeap.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Haptics.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"

#include "support/CountingNew.h"

namespace ys {
namespace {

constexpr int kFramesPerMinute = 60 * 60;

/// A phone's vibration motor: taps cost the game nothing (the local stand-in writes each one to
/// SQLite, which is the stand-in's cost, not the game's).
class DeviceHaptics final : public Haptics {
  public:
    void lightImpact() override {}
    void mediumImpact() override {}
};

/// Loads Level1 and starts the run with a firearm in hand, as a player with power upgrades would.
bool startLevel(World& world) {
    world.store().setInt("StartPower", 650);
    if (!world.scenes().loadScene("Level1") || GunParentScript::instance == nullptr ||
        GameManager::instance == nullptr)
        return false;
    GameManager::instance->startGame();
    return true;
}

void CombatMinute(benchmark::State& state) {
    app::AppContext app(app::CommonOptions{}, app::Reproducible::Yes);
    World& world = *app.world;
    DeviceHaptics haptics;
    world.provide<Haptics>(&haptics);
    if (!startLevel(world)) {
        state.SkipWithError("Level1 did not load");
        return;
    }
    // The first run fills every pool's ring once and warms Bullet's caches.
    world.runFor(3.0);

    long ours = 0;
    std::int64_t bullets = 0;
    long steadyFrames = 0;
    long framesWithOurAllocations = 0;
    int levelsPlayed = 0;
    for (auto _ : state) {
        if (!GameManager::instance->started) {
            // A level ended: loading the next one allocates by design and is not counted.
            state.PauseTiming();
            ++levelsPlayed;
            startLevel(world);
            state.ResumeTiming();
            continue;
        }
        const auto bulletBefore = BulletHeap::systemAllocations();
        const long oursNow = test::allocationsDuring([&] { world.runFrame(); });
        ours += oursNow;
        framesWithOurAllocations += oursNow > 0 ? 1 : 0;
        bullets += BulletHeap::systemAllocations() - bulletBefore;
        ++steadyFrames;
    }
    const double frames = static_cast<double>(std::max(1L, steadyFrames));
    state.counters["our_allocs_per_frame"] = static_cast<double>(ours) / frames;
    state.counters["frames_with_our_allocs"] = static_cast<double>(framesWithOurAllocations);
    state.counters["bullet_allocs_per_frame"] = static_cast<double>(bullets) / frames;
    state.counters["levels_played"] = levelsPlayed;
}
BENCHMARK(CombatMinute)->Iterations(kFramesPerMinute)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ys

BENCHMARK_MAIN();
