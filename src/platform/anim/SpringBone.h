#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"

namespace ys {

/// Secondary motion for loose parts (cloth, hair, the halves of a cut enemy): each bone of a
/// chain lags behind the motion of its parent and swings back to its rest pose like a damped
/// spring.
///
/// Each bone's tail (its first child, or a short stub continuing the chain for the last bone) is
/// a point mass pulled toward where the rest pose puts it; the bone turns to point at it. The
/// rest pose is the bones' local rotations when the component first runs. It runs in the
/// after-frame step, once movers, sequences and tweens have placed the chain's root for the
/// frame. Disabled, it leaves the bones exactly where they are.
class SpringBone : public Component {
  public:
    /// The chain, each bone a descendant of the one before.
    std::vector<Transform*> bones;
    /// Pull toward the rest pose, per second squared: higher is stiffer and swings faster.
    float stiffness = 100.0f;
    /// Share of the swing speed lost per second: 0 swings on, larger values settle sooner.
    float damping = 4.0f;
    /// Extra acceleration on every tail, world units per second squared (world down is -y).
    Vec3 gravity{0.0f};

    static void describe(Fields<SpringBone>& f) {
        f.field("bones", &SpringBone::bones, "The chain, each bone a descendant of the one before")
            .field("stiffness", &SpringBone::stiffness,
                   "Pull toward the rest pose, per second squared: higher is stiffer and swings faster")
            .field("damping", &SpringBone::damping,
                   "Share of the swing speed lost per second: 0 swings on, larger values settle sooner")
            .field("gravity", &SpringBone::gravity,
                   "Extra acceleration on every tail, in world units per second squared (down is -y)");
    }

    void afterFrame() override;

  private:
    struct Joint {
        Quat restLocal{1.0f, 0.0f, 0.0f, 0.0f};
        /// Tail in the bone's own rest frame, as a unit direction, and its distance from the head.
        Vec3 axis{0.0f, -1.0f, 0.0f};
        float length = 0.1f;
        Vec3 tail{0.0f};
        Vec3 previousTail{0.0f};
        /// The bone as its last step left it, and whether that step changed nothing: a chain
        /// that has come to rest stays there while neither it nor anything above it moves.
        const Transform* steppedBone = nullptr;
        std::uint64_t steppedRevision = 0;
        bool still = false;
    };
    /// What every step of the chain reads besides its bones.
    struct StepInputs {
        float dt = 0.0f;
        float stiffness = 0.0f;
        float damping = 0.0f;
        Vec3 gravity{0.0f};
    };

    void captureRest();
    /// Starts the tails where the bones point now, at rest speed, after a pause or at the start.
    void placeTails();

    std::vector<Joint> joints_;
    StepInputs lastInputs_;
    bool restCaptured_ = false;
    std::int64_t lastFrame_ = -1;
};

}  // namespace ys
