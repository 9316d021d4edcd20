/*
 * Runs a particle emitter on the CPU: a frame first ages and moves the live particles, then emits
 * those whose birth time falls inside it. Live particles are packed at the front of store_, in
 * slots 0 to live_ - 1, and whatever adds, drops or replaces particles keeps that packing. play()
 * emits the time-0 bursts itself and notes its frame, so everyFrame() leaves those newborns
 * unmoved and the clock at 0 until the next frame.
 */
#include "platform/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/world/World.h"

namespace ys {

namespace {

/// Cycles handled in one frame at most, should a cycle be far shorter than a frame.
constexpr int kMaxCyclesPerFrame = 64;

/// Two unit vectors completing `axis` (unit length) to a right-handed basis.
std::pair<Vec3, Vec3> basisAround(const Vec3& axis) {
    // An axis close to Y would give a cross product near zero, which cannot be normalized, so X
    // takes over there. For axis (0, 1, 0), u is (0, 0, 1) and the second vector (1, 0, 0).
    const Vec3 helper = std::abs(axis.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    const Vec3 u = glm::normalize(glm::cross(helper, axis));
    return {u, glm::cross(axis, u)};
}

}  // namespace

void ParticleSystem::created() {
    reserveStorage();
    if (playOnAwake) play();
}

void ParticleSystem::reserveStorage() {
    const int capacity = std::clamp(maxParticles, 0, kParticleCapacityLimit);
    // Logged once per component, though the clamp applies on every call.
    if (capacity != maxParticles && !capacityReported_) {
        capacityReported_ = true;
        log::line("ParticleSystem on \"" + object().path() + "\": maxParticles " +
                  std::to_string(maxParticles) + " taken as " + std::to_string(capacity));
    }
    const auto size = static_cast<std::size_t>(capacity);
    // Resizes only when the capacity changes. Shrinking cuts particles off the end, so live_ must
    // be lowered with it.
    if (store_.size() != size) store_.resize(size);
    live_ = std::min(live_, size);
}

void ParticleSystem::everyFrame() {
    reserveStorage();
    const bool playedThisFrame = playFrame_ == world().frameCount();
    // With 40 live before play() and 10 born at it, only the first 40 move this frame. The min
    // covers a clear() or setParticles() that left fewer after play().
    simulate(world().deltaTime(), playedThisFrame ? std::min(bornBeforePlay_, live_) : live_);
    if (emitting_ && !playedThisFrame) {
        const Ticks from = time_;
        const Ticks to = time_ + world().clock().delta;
        emitBetween(from, to);
        time_ = to;
        // Checked after emitting, so the frame that reaches the end of the cycle still gives birth
        // to its share.
        if (!looping && time_ >= ticksFromSeconds(duration)) emitting_ = false;
    }
    // A system past its single cycle counts as playing until its last particle is gone.
    if (playing_ && !emitting_ && live_ == 0) playing_ = false;
}

void ParticleSystem::simulate(float dt, std::size_t count) {
    Vec3 gravity(0.0f, kGravity * gravityModifier, 0.0f);
    // Local velocities are in the object's axes, so world gravity is taken through the inverse of
    // the matrix without its translation. Otherwise a tilted object's particles would fall
    // sideways.
    if (simulationSpace == SimulationSpace::Local && gravityModifier != 0.0f)
        gravity = glm::inverse(glm::mat3(transform().localToWorld())) * gravity;
    for (std::size_t i = 0; i < count; ++i) {
        Particle& p = store_[i];
        p.remainingLifetime -= dt;
        // Velocity changes before position and the new velocity does the moving: from rest, with
        // gravity -9.81 and dt 0.1, velocity becomes -0.981 and the particle drops 0.0981.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        if (colorOverLifetime && p.startLifetime > 0.0f) {
            // Age runs from 0 at birth to 1 at death: 1 second left of 4 gives 0.75. The clamp
            // matters in the last step, when the remaining time can go below 0.
            const float age = 1.0f - std::clamp(p.remainingLifetime / p.startLifetime, 0.0f, 1.0f);
            p.color = glm::mix(startColor, endColor, age);
        }
    }
    // Stable, so the order the renderer draws in does not jump around.
    const auto end = std::remove_if(store_.begin(), store_.begin() + static_cast<std::ptrdiff_t>(live_),
                                    [](const Particle& p) { return p.remainingLifetime <= 0.0f; });
    // The removal covers all live particles, not just the first `count`, and moves survivors down
    // so the slots stay packed.
    live_ = static_cast<std::size_t>(end - store_.begin());
}

void ParticleSystem::emitBetween(Ticks from, Ticks to) {
    const Ticks cycle = ticksFromSeconds(duration);
    // Bursts of every cycle that starts or runs within (from, to]; time 0 of the first cycle
    // was emitted by play().
    if (cycle > 0) {
        // With a 5 s cycle and a frame from 4.9 to 5.1, cycles 0 and 1 are both visited: a burst
        // at 4.95 comes from the first, a burst at 0 from the second.
        const Ticks lastCycle = looping ? to / cycle : 0;
        int cycles = 0;
        for (Ticks c = looping ? from / cycle : 0; c <= lastCycle && cycles < kMaxCyclesPerFrame;
             ++c, ++cycles) {
            for (const ParticleBurst& b : bursts) {
                const Ticks at = ticksFromSeconds(b.time);
                // A burst set later than the cycle's length never fires; one exactly at its end
                // does.
                if (at > cycle) continue;
                const Ticks t = c * cycle + at;
                // Leaving out `from` and taking in `to` means a burst on the border of two frames
                // fires in just one of them.
                if (t > from && t <= to) emit(b.count);
            }
        }
    }
    // A steady rate counts whole particles since play(), so fractions carry over between frames.
    const Ticks end = looping ? to : std::min(to, std::max<Ticks>(cycle, 0));
    if (end <= from || rateOverTime <= 0.0f) return;
    const double rate = rateOverTime;
    // At 10 per second, a frame from 0.25 s to 0.42 s goes from 2 whole particles to 4, so 2 are
    // born.
    const double before = std::floor(secondsFromTicks(from) * rate);
    const double after = std::floor(secondsFromTicks(end) * rate);
    // The limit is applied while the number is still a double, since a huge rate would not fit an
    // int.
    emit(static_cast<int>(std::min(after - before, static_cast<double>(kParticleCapacityLimit))));
}

void ParticleSystem::emit(int count) {
    if (count <= 0 || startLifetime <= 0.0f) return;
    const bool local = simulationSpace == SimulationSpace::Local;
    // Local particles start at zero with no rotation, as worldPosition() applies the transform
    // later. World particles take the object's position and rotation once, at birth.
    const Vec3 origin = local ? Vec3(0.0f) : transform().position();
    const Quat turn = local ? Quat(1.0f, 0.0f, 0.0f, 0.0f) : transform().rotation();
    const float n = glm::length(direction);
    // A direction of almost no length cannot be normalized, so it falls back to forward.
    const Vec3 axis = n > 1e-6f ? direction / n : Vec3(0.0f, 0.0f, 1.0f);
    const auto [u, v] = basisAround(axis);
    // An angle of 0 gives 1, so every particle follows the axis; 90 gives 0, a half sphere; 180
    // gives -1, a full sphere.
    const float minCos = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
    Random& random = world().random();
    for (int k = 0; k < count; ++k) {
        // Uniform over the cone's cap: cos θ uniform, then the angle round the axis.
        const float cosTheta = random.range(minCos, 1.0f);
        const float phi = random.range(0.0f, glm::two_pi<float>());
        // Tested after the draws on purpose: a dropped particle still uses its random numbers, so
        // a full store does not shift what the World's Random gives others.
        if (live_ >= store_.size()) continue;
        // Rounding could take the difference just below 0, where the square root is not a number.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const Vec3 dir = axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
        Particle& p = store_[live_++];
        p.position = origin;
        p.velocity = turn * dir * startSpeed;
        p.size = startSize;
        p.color = startColor;
        p.remainingLifetime = startLifetime;
        p.startLifetime = startLifetime;
    }
}

void ParticleSystem::play() {
    reserveStorage();
    // Outside a frame there is no step to hold back from, so -1 lets the next everyFrame() move
    // the newborns and advance the clock as usual.
    const std::int64_t frame = world().inFrame() ? world().frameCount() : -1;
    // A second play in the same frame keeps the first one's split between old and new particles.
    if (frame < 0 || playFrame_ != frame) bornBeforePlay_ = live_;
    playFrame_ = frame;
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    for (const ParticleBurst& b : bursts)
        if (ticksFromSeconds(b.time) == 0) emit(b.count);
}

void ParticleSystem::stop() {
    // Cleared at once, unlike at the natural end of a cycle, while everyFrame() goes on simulating
    // what is left.
    playing_ = false;
    emitting_ = false;
}

void ParticleSystem::clear() {
    // The storage keeps its size; only the count drops, so later births overwrite the old slots.
    live_ = 0;
}

bool ParticleSystem::isPlaying() const {
    return playing_;
}

int ParticleSystem::getParticles(std::span<Particle> out) const {
    const std::size_t n = std::min(out.size(), live_);
    std::copy_n(store_.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::setParticles(std::span<const Particle> in) {
    reserveStorage();
    const std::size_t n = std::min(in.size(), store_.size());
    std::copy_n(in.begin(), n, store_.begin());
    live_ = n;
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == SimulationSpace::Local ? transform().transformPoint(p.position) : p.position;
}

Vec3 ParticleSystem::toSimulationSpace(const Vec3& world) const {
    return simulationSpace == SimulationSpace::Local ? transform().inverseTransformPoint(world) : world;
}

}  // namespace ys
