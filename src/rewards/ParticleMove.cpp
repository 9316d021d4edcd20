/*
 * Runs a coin effect in timed stages. created() turns the counter's screen position into a world
 * target, beforeFirstFrame() starts the particles and MoveCoin, and MoveCoin raises isMove for 0.2
 * s, during which everyFrame() rewrites the particle positions. The static buffer is filled and
 * written back within one call, so its contents mean nothing between frames.
 */
#include "rewards/ParticleMove.h"

#include <span>

#include "platform/render/Camera.h"
#include "platform/tween/TweenEngine.h"
#include "platform/world/World.h"

namespace ys {

std::array<Particle, 1000> ParticleMove::particles{};

void ParticleMove::created() {
    distanceZ = world().findWithTag("DistanceZ");
    Camera* camera = Camera::main(world());
    if (coinTarget != nullptr && camera != nullptr) {
        const Vec3 screen = coinTarget->position();
        const Vec3 point = camera->screenToWorld(Vec3(screen.x, screen.y, 0.0f));
        Target = Vec3(point.x, point.y + 1.5f, 0.0f);
    }
}

void ParticleMove::beforeFirstFrame() {
    startSequence(MoveCoin());
    if (system == nullptr) system = object().getComponent<ParticleSystem>();
    if (system == nullptr) {
        setEnabled(false);
        return;
    }
    system->play();
}

void ParticleMove::everyFrame() {
    if (!isMove || system == nullptr) return;
    count = system->getParticles(std::span<Particle>(particles));
    const Transform& space = system->transform();
    const Vec3 centre = localZero != nullptr ? localZero->transform().position() : transform().position();
    for (int i = 0; i < count; ++i) {
        Particle& p = particles[static_cast<std::size_t>(i)];
        const Vec3 at = space.transformPoint(p.position);
        // Young particles hardly move; those near their end are drawn almost onto the centre.
        const float r = p.startLifetime > 0.0f ? p.remainingLifetime / p.startLifetime : 0.0f;
        // The pull compounds, because each frame starts from the position the last one wrote:
        // leaving out the particle's own motion, 4 units from the centre become 3.6 at r 0.9 and
        // then 2.88 at r 0.8.
        p.position = space.inverseTransformPoint(centre - (centre - at) * r);
    }
    system->setParticles(std::span<const Particle>(particles.data(), static_cast<std::size_t>(count)));
}

Sequence ParticleMove::MoveCoin() {
    co_await seconds(1.0);
    // Gravity is switched off first, or it would work against the pull.
    if (system != nullptr) system->gravityModifier = 0.0f;
    isMove = true;
    co_await seconds(0.2);
    const float depth = distanceZ != nullptr ? distanceZ->transform().position().z : transform().position().z;
    world().tweens().move(transform(), Vec3(Target.x, Target.y, depth), moveSpeed).ease(Ease::Linear);
    isMove = false;
}

}  // namespace ys
