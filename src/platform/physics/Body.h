#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"

namespace ys {

class Collider;
class PhysicsSystem;
struct PhysicsActor;

/// How a force changes a body's motion.
enum class ForceMode {
    /// A continuous force, acting for the next physics step only: velocity changes by
    /// force × step / mass.
    Force,
    /// A kick: velocity changes by impulse / mass at once.
    Impulse,
};

/// Makes its object move under physics: gravity, forces, contacts and joints. A kinematic body
/// is moved by its transform instead and pushes dynamic bodies aside; its velocity is that of the
/// motion. The body's colliders are those on its object and on descendants without a Body of
/// their own. A body can be added at run time; forces given before its first step still count.
///
/// A body and the bodies of its descendants never collide with each other (a ragdoll's limbs
/// hang below its root and would otherwise push it). A body's trigger colliders push nothing;
/// its solid colliders push as one shape, on every layer any of them is on.
///
/// The component's enabled flag does not switch a body off; deactivating its object does.
class Body : public Component {
  public:
    static void describe(Fields<Body>& f) {
        f.field("mass", &Body::mass_,
                "Mass: a force or an impulse changes the velocity by its size over the mass")
            .field("drag", &Body::drag_, "Fraction of the velocity lost per second; 0 keeps it")
            .field("angularDrag", &Body::angularDrag_)
            .field("useGravity", &Body::useGravity_, "Falls under the world's gravity")
            .field("isKinematic", &Body::isKinematic_,
                   "Follows its transform (code, tweens, animation) instead of forces and gravity");
    }

    ~Body() override;

    /// World units per second.
    [[nodiscard]] Vec3 velocity() const;
    /// Ignored for a kinematic body, whose velocity follows its transform.
    void setVelocity(const Vec3& velocity);
    /// Radians per second about each world axis.
    [[nodiscard]] Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& velocity);

    [[nodiscard]] bool isKinematic() const { return isKinematic_; }
    /// Making a body kinematic drops its motion, so a body switched to kinematic and back starts
    /// at rest.
    void setKinematic(bool kinematic);
    [[nodiscard]] bool useGravity() const { return useGravity_; }
    void setUseGravity(bool useGravity);
    [[nodiscard]] float mass() const { return mass_; }
    /// Non-positive masses are taken as a small positive one.
    void setMass(float mass);
    /// Fraction of the velocity lost per second (0 keeps it).
    [[nodiscard]] float drag() const { return drag_; }
    void setDrag(float drag);

    /// Pushes through the centre of mass. Nothing happens to a kinematic body.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Pushes at a world point, which also turns the body.
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

    void created() override;

  private:
    friend class PhysicsSystem;
    friend class PhysicsSync;
    friend class JointSet;

    void applyMotion();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;

    // Kept by the physics system.
    PhysicsSystem* system_ = nullptr;
    PhysicsActor* actor_ = nullptr;
    Vec3 pendingForce_{0.0f};
    Vec3 pendingTorque_{0.0f};
    Vec3 pendingAngularImpulse_{0.0f};
    bool wanted_ = false;
};

}  // namespace ys
