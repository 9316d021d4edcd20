#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"

namespace ys {

/// Where live particles are kept: relative to the system's transform (they follow it), or in
/// the world (they stay where they were emitted).
enum class SimulationSpace { Local, World };

/// One live particle. Position and velocity are in the system's simulation space.
struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float size = 1.0f;
    Color color{1.0f};
    /// Seconds left; the particle dies when it reaches 0.
    float remainingLifetime = 0.0f;
    /// Seconds it was born with.
    float startLifetime = 0.0f;
};

/// `count` particles at once, `time` seconds into each cycle of the system.
struct ParticleBurst {
    float time = 0.0f;
    int count = 0;

    static void describe(Fields<ParticleBurst>& f) {
        f.field("time", &ParticleBurst::time, "Seconds into each cycle")
            .field("count", &ParticleBurst::count, "Particles born at once");
    }
};

/// A CPU particle emitter: bursts and a steady rate, particles flying from the object's origin
/// within a cone around `direction`, falling with gravity and fading from `startColor` to
/// `endColor`.
///
/// It simulates in the every-frame step: live particles age, fall and move by the frame time,
/// the dead ones go, then the frame's new ones are born at the emitter. A burst at time 0 is
/// born at `play()` itself, so the caller sees it at once. Particles are kept in storage of
/// `maxParticles` made once, so a running system allocates nothing; emissions beyond the cap
/// are dropped. Random draws come from the World's seeded Random. A disabled system (or one on
/// an inactive object) freezes.
class ParticleSystem : public Component {
  public:
    /// Seconds of one emission cycle.
    float duration = 5.0f;
    /// Starts a new cycle at the end of each; otherwise emission stops after one.
    bool looping = true;
    bool playOnAwake = true;
    /// Most particles alive at once; at most kParticleCapacityLimit.
    int maxParticles = 1000;
    /// Particles per second, spread evenly over the cycle.
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    /// Seconds each particle lives.
    float startLifetime = 5.0f;
    /// Speed at birth, world units per second.
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor{1.0f};
    /// With `colorOverLifetime`, a particle's colour moves from `startColor` to this over its life.
    bool colorOverLifetime = false;
    Color endColor{1.0f};
    /// Scale of world gravity (0, -9.81, 0) on the particles; 0 for none.
    float gravityModifier = 0.0f;
    /// Half-angle in degrees of the cone the particles leave in; 0 sends all along `direction`.
    float spreadAngle = 25.0f;
    /// Middle of the cone, in the object's own axes (forward by default).
    Vec3 direction{0.0f, 0.0f, 1.0f};
    SimulationSpace simulationSpace = SimulationSpace::Local;

    /// Largest `maxParticles` honoured, so a scene value cannot take all memory.
    static constexpr int kParticleCapacityLimit = 100000;
    static constexpr float kGravity = -9.81f;

    static void describe(Fields<ParticleSystem>& f) {
        f.field("duration", &ParticleSystem::duration, "Seconds of one emission cycle")
            .field("looping", &ParticleSystem::looping,
                   "Starts a new cycle at the end of each; otherwise emission stops after one")
            .field("playOnAwake", &ParticleSystem::playOnAwake, "Starts playing when created")
            .field("maxParticles", &ParticleSystem::maxParticles,
                   "Most particles alive at once (up to 100000); emissions beyond it are dropped")
            .field("rateOverTime", &ParticleSystem::rateOverTime,
                   "Particles per second, spread evenly over the cycle")
            .field("bursts", &ParticleSystem::bursts, "Particles born all at once at set times of each cycle")
            .field("startLifetime", &ParticleSystem::startLifetime, "Seconds each particle lives")
            .field("startSpeed", &ParticleSystem::startSpeed, "Speed at birth, in world units per second")
            .field("startSize", &ParticleSystem::startSize, "Width of each particle, in world units")
            .field("startColor", &ParticleSystem::startColor, "Colour at birth")
            .field("colorOverLifetime", &ParticleSystem::colorOverLifetime,
                   "Fades each particle from startColor to endColor over its life")
            .field("endColor", &ParticleSystem::endColor,
                   "Colour at the end of a particle's life, with colorOverLifetime")
            .field("gravityModifier", &ParticleSystem::gravityModifier,
                   "Share of world gravity (9.81 down) on the particles; 0 for none")
            .field("spreadAngle", &ParticleSystem::spreadAngle,
                   "Half-angle of the cone the particles leave in, in degrees; 0 sends all along direction")
            .field("direction", &ParticleSystem::direction, "Middle of that cone, in the object's own axes")
            .field("simulationSpace", &ParticleSystem::simulationSpace,
                   "Local: live particles move with the object; World: they stay behind as the object moves");
    }

    void created() override;
    void everyFrame() override;

    /// Starts emitting from the beginning of a cycle; live particles stay. Playing a system
    /// that is already playing restarts its cycle, so a pooled effect asked for again bursts again.
    void play();
    /// Stops emitting; live particles fly on and die out.
    void stop();
    /// Removes every live particle (emission goes on if playing).
    void clear();
    /// Emitting, or (after a cycle that does not loop) still showing particles. False after stop().
    [[nodiscard]] bool isPlaying() const;
    /// Emitting: played, not stopped, and within its cycle (or looping).
    [[nodiscard]] bool isEmitting() const { return emitting_; }

    /// The live particles, in no particular order; valid until the system next runs or changes.
    [[nodiscard]] std::span<Particle> particles() { return {store_.data(), live_}; }
    [[nodiscard]] std::span<const Particle> particles() const { return {store_.data(), live_}; }
    [[nodiscard]] int particleCount() const { return static_cast<int>(live_); }
    /// Copies up to `out.size()` live particles into `out`; returns how many.
    int getParticles(std::span<Particle> out) const;
    /// Replaces the live particles with `in` (as many as `maxParticles` allows); a particle
    /// given with no lifetime left dies at the next step.
    void setParticles(std::span<const Particle> in);

    /// Ticks into the current run of the system since play().
    [[nodiscard]] Ticks systemTicks() const { return time_; }
    /// A particle's position in the world, whatever the simulation space.
    [[nodiscard]] Vec3 worldPosition(const Particle& p) const;
    /// A world point in the simulation space.
    [[nodiscard]] Vec3 toSimulationSpace(const Vec3& world) const;

  private:
    void reserveStorage();
    /// Ages and moves the first `count` live particles, then drops the dead ones.
    void simulate(float dt, std::size_t count);
    void emitBetween(Ticks from, Ticks to);
    void emit(int count);

    std::vector<Particle> store_;
    std::size_t live_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    Ticks time_ = 0;
    /// The frame of the last play(), which already holds its time-0 burst.
    std::int64_t playFrame_ = -1;
    /// Live particles before that play(); the ones after were born at it and wait a frame to move.
    std::size_t bornBeforePlay_ = 0;
    bool capacityReported_ = false;
};

}  // namespace ys

template <>
struct ys::EnumNames<ys::SimulationSpace> {
    static constexpr std::pair<ys::SimulationSpace, std::string_view> names[] = {
        {ys::SimulationSpace::Local, "Local"}, {ys::SimulationSpace::World, "World"}};
};
