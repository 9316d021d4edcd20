#pragma once

#include <array>

#include "platform/fx/ParticleSystem.h"
#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// A coin particle effect: plays its burst, gathers the particles toward its centre for a
/// moment, then flies as a whole to the coin counter on the screen. Runs by itself from its
/// creation.
class ParticleMove : public Behaviour {
  public:
    /// The world point the effect flies to (its depth comes from `distanceZ`).
    Vec3 Target{0.0f};
    /// The point the particles are pulled toward.
    SceneObject* localZero = nullptr;
    /// The object tagged "DistanceZ": its depth is where the flight ends.
    SceneObject* distanceZ = nullptr;
    /// The particles are being pulled toward `localZero`.
    bool isMove = false;
    ParticleSystem* system = nullptr;
    /// The coin counter on the screen; its position is read as a screen point.
    Transform* coinTarget = nullptr;
    /// Seconds the flight to `Target` takes.
    float moveSpeed = 1.0f;

    /// One buffer for every effect: all run on the main thread one after another, so the pull
    /// allocates nothing.
    static std::array<Particle, 1000> particles;
    /// Particles read into the buffer this frame.
    int count = 0;

    static void describe(Fields<ParticleMove>& f) {
        f.field("Target", &ParticleMove::Target)
            .field("localZero", &ParticleMove::localZero)
            .field("distanceZ", &ParticleMove::distanceZ)
            .field("isMove", &ParticleMove::isMove)
            .field("system", &ParticleMove::system)
            .field("coinTarget", &ParticleMove::coinTarget)
            .field("moveSpeed", &ParticleMove::moveSpeed);
    }

    void created() override;
    void beforeFirstFrame() override;
    /// The pull, while `isMove` is set.
    void everyFrame() override;

    /// Plays one second, pulls 0.2 s, then flies to the counter.
    Sequence MoveCoin();
};

}  // namespace ys
