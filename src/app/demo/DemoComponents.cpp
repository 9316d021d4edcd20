/*
 * Drives a few small behaviours, one from the per-frame hook and the others from sequences or
 * tweens started before the first frame. The looping sequences wait first and act afterwards, so
 * nothing happens until one interval has passed. The sliding behaviour has no sequence: each
 * finished tween starts the next.
 */
#include "app/demo/DemoComponents.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Template.h"

namespace ys::app {
namespace {

// The text is cut at 199 characters, which leaves room for the terminator.
std::string format(const char* pattern, auto... values) {
    char text[200];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

}  // namespace

void Spinner::everyFrame() {
    // Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees per
    // second over 0.1 s turns 9 degrees.
    const Quat step = quatFromEuler(degreesPerSecond * world().deltaTime());
    transform().setLocalRotation(transform().localRotation() * step);
}

void Pulser::beforeFirstFrame() {
    startSequence(pulse());
}

Sequence Pulser::pulse() {
    for (;;) {
        co_await seconds(interval);
        ++pulses;
        log::line(format("%s: pulse %d", object().name().c_str(), pulses));
        TweenEngine& tweens = world().tweens();
        // Growing takes 0.15 s and returning 0.25 s, so an interval under 0.4 s would otherwise
        // meet tweens still at work on the same scale.
        tweens.kill(&transform());
        tweens.scale(transform(), Vec3(peakScale), 0.15f).ease(Ease::OutBack).onComplete([this] {
            world().tweens().scale(transform(), Vec3(1.0f), 0.25f);
        });
    }
}

void Shuttle::beforeFirstFrame() {
    slideTo(range);
}

void Shuttle::slideTo(float x) {
    world().tweens().moveX(transform(), x, duration).ease(easing).onComplete([this, x] {
        log::line(format("%s: reached x = %.1f", object().name().c_str(), static_cast<double>(x)));
        // Flipping the sign keeps the slide going: with a range of 3 the targets run 3, -3, 3.
        slideTo(-x);
    });
}

void Spawner::beforeFirstFrame() {
    startSequence(spawnLoop());
}

Sequence Spawner::spawnLoop() {
    for (;;) {
        co_await seconds(interval);
        // The wait precedes this check, so without a template the loop still suspends on each pass
        // instead of spinning.
        if (!prefab) continue;
        const Vec3 at = transform().position() + Vec3(world().random().range(-spread, spread), 0.0f, 0.0f);
        SceneObject& copy = prefab->instantiate(world(), at, Quat(1, 0, 0, 0));
        copy.setName(format("%s %d", copy.name().c_str(), ++spawned));
        log::line(format("%s: spawned %s at x = %.2f", object().name().c_str(), copy.name().c_str(),
                         static_cast<double>(at.x)));
        copy.transform().setLocalScale(Vec3(0.0f));
        world().tweens().scale(copy.transform(), Vec3(1.0f), 0.3f).ease(Ease::OutBack);
        // Expiry runs as its own sequence, so a lifetime longer than the interval does not hold up
        // the next copy.
        startSequence(expire(&copy));
    }
}

Sequence Spawner::expire(SceneObject* copy) {
    co_await seconds(lifetime);
    // The name is read before the object is destroyed.
    log::line(format("%s: %s gone", object().name().c_str(), copy->name().c_str()));
    world().destroy(*copy);
}

void Reporter::beforeFirstFrame() {
    startSequence(report());
}

Sequence Reporter::report() {
    for (;;) {
        co_await seconds(every);
        int objects = 0;
        world().forEachObject([&objects](SceneObject&) { ++objects; });
        log::line(format("frame %lld: %d objects, %zu sequences, %zu tweens",
                         static_cast<long long>(world().frameCount()), objects,
                         world().sequences().runningCount(), world().tweens().activeCount()));
    }
}

void registerDemoComponents(ComponentRegistry& registry) {
    registry.add<Spinner>("Spinner");
    registry.add<Pulser>("Pulser");
    registry.add<Shuttle>("Shuttle");
    registry.add<Spawner>("Spawner");
    registry.add<Reporter>("Reporter");
}

}  // namespace ys::app
