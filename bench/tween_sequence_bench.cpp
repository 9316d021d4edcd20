// Cost of the per-frame engine work that grows with content: tween updates and sequence resumes.
// Each benchmark also reports heap allocations per frame in steady state (expected: 0).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/sequence/Sequencer.h"
#include "platform/tween/TweenEngine.h"
#include "platform/world/Behaviour.h"
#include "platform/world/World.h"

#include "support/CountingNew.h"

namespace ys {
namespace {

constexpr int kCount = 1000;

/// Counts allocations over the timed loop and reports them per iteration (= per frame).
class AllocationCounter {
  public:
    explicit AllocationCounter(benchmark::State& state) : state_(state) { start_ = test::heapAllocations(); }
    ~AllocationCounter() {
        state_.counters["allocs_per_frame"] = benchmark::Counter(
            static_cast<double>(test::heapAllocations() - start_) /
            static_cast<double>(std::max<benchmark::IterationCount>(1, state_.iterations())));
    }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

  private:
    benchmark::State& state_;
    long start_ = 0;
};

/// Nanoseconds of CPU time per item, for `items` items per iteration: the inverse of a rate,
/// scaled so the figure reads in ns rather than seconds.
benchmark::Counter nsPerItem(int items) {
    return benchmark::Counter(static_cast<double>(items) * 1.0e-9,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// One frame of 1000 live scale tweens: ns per tween update.
void TweenUpdate(benchmark::State& state) {
    World world;
    FrameClock clock;
    TweenEngine tweens(clock);
    for (int i = 0; i < kCount; ++i) {
        // Long enough never to finish inside the run, so every frame updates all of them.
        tweens.scale(world.createObject("o").transform(), Vec3(2.0f), 1.0e6f).ease(Ease::OutBack);
    }
    const auto frame = [&] {
        clock.delta = ticksPerFrame(60);
        clock.now += clock.delta;
        ++clock.frame;
        tweens.advance();
    };
    frame();
    {
        AllocationCounter allocations(state);
        for (auto _ : state) frame();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["ns_per_tween"] = nsPerItem(kCount);
}
BENCHMARK(TweenUpdate);

/// Tweens that finish and restart from their completion callbacks, 1000 at a time: the churn of
/// creating, completing and recycling pool slots.
void TweenChurn(benchmark::State& state) {
    World world;
    FrameClock clock;
    TweenEngine tweens(clock);
    struct Bouncer {
        TweenEngine* tweens;
        Transform* transform;
        void go() {
            tweens->moveY(*transform, transform->position().y > 0.5f ? 0.0f : 1.0f, 0.1f).onComplete([this] {
                go();
            });
        }
    };
    std::vector<Bouncer> bouncers;
    bouncers.reserve(kCount);
    for (int i = 0; i < kCount; ++i) bouncers.push_back({&tweens, &world.createObject("o").transform()});
    for (Bouncer& b : bouncers) b.go();
    const auto frame = [&] {
        clock.delta = ticksPerFrame(60);
        clock.now += clock.delta;
        ++clock.frame;
        tweens.advance();
    };
    for (int i = 0; i < 60; ++i) frame();
    {
        AllocationCounter allocations(state);
        for (auto _ : state) frame();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(TweenChurn);

class Looper : public Behaviour {
  public:
    void beforeFirstFrame() override { startSequence(loop()); }

  private:
    Sequence loop() {
        while (true) co_await nextFrame();
    }
};

/// Whole World frames with 1000 sequences resuming every frame: ns per resume (the figure also
/// carries the frame's own cost: the hooks of 1000 components).
void SequenceResume(benchmark::State& state) {
    World world;
    for (int i = 0; i < kCount; ++i) world.createObject("o").addComponent<Looper>();
    world.runFrames(2);
    {
        AllocationCounter allocations(state);
        for (auto _ : state) world.runFrame();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(SequenceResume);

}  // namespace
}  // namespace ys

BENCHMARK_MAIN();
