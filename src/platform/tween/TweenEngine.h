#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/tween/Easing.h"

namespace ys {

class SceneObject;
class Transform;
class TweenEngine;
struct FrameClock;

/// How a tween moves from its start value to its end value (both held as a Vec4).
enum class Interp : std::uint8_t {
    /// Straight line, component by component.
    Lerp,
    /// Quaternions (x, y, z, w), spherical, the shorter way round.
    Slerp,
    /// Euler angles in degrees, each component the shorter way round (350 to 10 passes 0).
    EulerLerp,
    /// Straight line, each component rounded to the nearest whole number.
    Whole,
};

/// Names one tween of a TweenEngine; cheap to copy, and harmless once the tween is over: every
/// call on a finished or killed tween does nothing. The setters return the ref, so they chain:
///
///     tweens.moveY(transform(), 2.0f, 0.3f).ease(Ease::OutBack).onComplete([this] { land(); });
class TweenRef {
  public:
    TweenRef() = default;

    TweenRef ease(Ease easing) const;
    /// Runs once, after the end value has been applied; never for a killed tween. It may
    /// create and kill tweens, this one's target included.
    TweenRef onComplete(std::function<void()> callback) const;
    /// Rounds every value to a whole number (not for quaternion rotations).
    TweenRef snap(bool on = true) const;
    [[nodiscard]] bool isActive() const;
    /// Ends the tween where it is, without completing it.
    void kill() const;

  private:
    friend class TweenEngine;
    TweenRef(TweenEngine* engine, std::uint32_t index, std::uint32_t generation)
        : engine_(engine), index_(index), generation_(generation) {}

    TweenEngine* engine_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

/// Runs every tween of a World: a start value taken when the tween is made, an end value, a
/// duration and an easing, applied to its target once a frame until done.
///
/// A tween made in frame k first moves in frame k+1 and lands exactly on its end value, then
/// completes, in the frame its duration is used up (0.2 s at 60 fps: frame k+12). A tween with
/// an owner ends silently when that object is destroyed; transform tweens are owned by the
/// transform's object. Tweens on the same target run side by side; to replace one, kill the
/// target first. Tweens live in a pool: once it has grown, neither making nor running them
/// allocates (callbacks capturing up to two pointers stay inside std::function).
class TweenEngine {
  public:
    /// Writes a tween's current value into its target (`target` as given to value()).
    using ApplyFn = void (*)(void* target, const Vec4& value);

    /// Reads the frame number and frame length from `clock`, which must outlive the engine.
    explicit TweenEngine(const FrameClock& clock);
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // ---- Transforms (key: the transform; owner: its object) --------------------------------
    /// World position.
    TweenRef move(Transform& transform, const Vec3& worldEnd, float seconds);
    /// One world axis. Only that axis is written; the others are read fresh at every update,
    /// so tweens on different axes of one transform (or other movers) combine.
    TweenRef moveX(Transform& transform, float worldEnd, float seconds);
    TweenRef moveY(Transform& transform, float worldEnd, float seconds);
    TweenRef moveZ(Transform& transform, float worldEnd, float seconds);
    /// One local axis, same rule as moveX.
    TweenRef localMoveX(Transform& transform, float localEnd, float seconds);
    TweenRef localMoveY(Transform& transform, float localEnd, float seconds);
    TweenRef localMoveZ(Transform& transform, float localEnd, float seconds);
    /// Local scale.
    TweenRef scale(Transform& transform, const Vec3& localEnd, float seconds);
    /// World rotation, the shorter way round.
    TweenRef rotate(Transform& transform, const Quat& worldEnd, float seconds);
    TweenRef localRotate(Transform& transform, const Quat& localEnd, float seconds);
    /// World Euler angles in degrees, each angle the shorter way from the current one.
    TweenRef rotateEuler(Transform& transform, const Vec3& worldDegrees, float seconds);
    TweenRef localRotateEuler(Transform& transform, const Vec3& localDegrees, float seconds);

    // ---- Plain values --------------------------------------------------------------------
    /// Counts `field` to `end` in whole numbers (nearest at each update, exactly `end` at the
    /// finish; exact while values stay within ±16 777 216). Key: &field.
    TweenRef integer(int& field, SceneObject* owner, int end, float seconds);

    /// Any value of up to four floats. `apply(target, value)` writes it (null: a plain timer
    /// that only completes); `key` is what kill() finds it by (usually the same object as
    /// target); `owner` may be null (then only a kill or completion ends it). A colour fade:
    ///
    ///     tweens.value(&material, &object(), material.color(), grey, 0.5f,
    ///                  [](void* m, const Vec4& c) { static_cast<Material*>(m)->setColor(c); },
    ///                  &material);
    ///
    /// For rotations pass quaternions as (x, y, z, w) with Interp::Slerp.
    TweenRef value(const void* key, SceneObject* owner, const Vec4& from, const Vec4& to, float seconds,
                   ApplyFn apply, void* target, Interp mode = Interp::Lerp);
    /// One float through a setter, for a fill amount or a field of view:
    ///
    ///     tweens.floatValue(&image, &object(), image.fill(), 1.0f, 0.4f,
    ///                       [&image](float f) { image.setFill(f); });
    TweenRef floatValue(const void* key, SceneObject* owner, float from, float to, float seconds,
                        std::function<void(float)> setter);

    // ---- Ending and running ----------------------------------------------------------------
    /// Ends every tween of `key` where it is: no final value, no completion. Null does nothing.
    void kill(const void* key);
    /// Ends silently every tween owned by `object`; the World calls it as the object is freed.
    void onObjectDestroyed(const SceneObject& object);
    /// Moves every running tween by one frame and completes those that are done. Once a frame;
    /// a call from inside one of its own callbacks does nothing.
    void advance();
    [[nodiscard]] std::size_t activeCount() const { return activeCount_; }

  private:
    friend class TweenRef;
    struct Slot;
    struct Chunk;
    enum class Writes : std::uint8_t;
    /// A running tween's place in the update order (creation order, so the newest tween on a
    /// target writes last).
    struct Entry {
        /// The slot itself as well as its index: an update reaches it without the chunk table.
        Slot* slot;
        std::uint32_t index;
        std::uint32_t generation;

        [[nodiscard]] bool live() const;
    };

    TweenRef start(const void* key, SceneObject* owner, const Vec4& from, const Vec4& to, float seconds,
                   Writes writes, void* target, Interp mode);
    Slot& slot(std::uint32_t index) const;
    Slot* find(std::uint32_t index, std::uint32_t generation) const;
    void release(std::uint32_t index);
    void recycle(std::uint32_t index);
    void grow();
    void dropStaleEntries();

    const FrameClock* clock_;
    // Chunks keep slot addresses stable while the pool grows, so a float setter can be the
    // target of its own tween and a callback can start tweens while one is being applied.
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<Entry> order_;
    std::uint32_t freeHead_;
    /// Slots ended during advance(), reused only after it, so nothing in use is overwritten.
    std::uint32_t pendingHead_;
    std::size_t activeCount_ = 0;
    /// Loops walking order_ by position; while any runs, order_ is only appended to.
    int walking_ = 0;
    bool advancing_ = false;
};

}  // namespace ys
