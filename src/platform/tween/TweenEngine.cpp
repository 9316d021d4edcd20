/*
 * Moves values from a start to an end over time, keeping each tween in a pooled slot addressed by
 * index plus generation. start() takes a slot from the free list and appends an entry to order_;
 * advance() walks order_, computes values with valueAt() and hands them to write(). Completion and
 * kills both go through release(), which raises the slot's generation so that refs and entries
 * holding the old number stop matching. Slots released during advance() wait on a pending list
 * until the pass ends, because a callback may still be running out of them. Loops over order_
 * count themselves in walking_, which stops start() from compacting the list under them.
 */
#include "platform/tween/TweenEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/core/Transform.h"
#include "platform/sequence/Sequencer.h"

namespace ys {

namespace {

// Ends both slot lists, the free one and the pending one. Zero cannot serve, since it is a valid
// slot index.
constexpr std::uint32_t kNone = 0xffffffffu;
constexpr std::uint32_t kChunkShift = 6;
constexpr std::uint32_t kChunkSize = 1u << kChunkShift;

Vec4 toVec4(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
// Quat is built with w first while the Vec4 holds it last, so this and toVec4() must be changed
// together or rotations come back scrambled.
Quat toQuat(const Vec4& v) {
    return {v.w, v.x, v.y, v.z};
}
// Valid only for slots whose target was stored as a Transform*, which the transform tweens below
// do by passing &transform.
Transform& asTransform(void* t) {
    return *static_cast<Transform*>(t);
}

// Reads the position at the moment of writing, so an x tween followed by a y tween in the same
// pass keeps the x just written.
template <int Axis>
void setWorldAxis(Transform& tr, float value) {
    Vec3 p = tr.position();
    p[Axis] = value;
    tr.setPosition(p);
}

template <int Axis>
void setLocalAxis(Transform& tr, float value) {
    Vec3 p = tr.localPosition();
    p[Axis] = value;
    tr.setLocalPosition(p);
}

// std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
Vec4 roundAll(const Vec4& v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)};
}

}  // namespace

/// What a tween writes. The engine's own kinds are written in the update loop itself, where
/// they inline; only a value() tween goes through its ApplyFn.
enum class TweenEngine::Writes : std::uint8_t {
    Custom,
    Position,
    WorldX,
    WorldY,
    WorldZ,
    LocalX,
    LocalY,
    LocalZ,
    LocalScale,
    Rotation,
    LocalRotation,
    Euler,
    LocalEuler,
    Integer,
    FloatSetter,
};

// One pooled tween. It is reused after its tween ends, so a pointer or index to it means something
// only together with the generation it was obtained with.
struct TweenEngine::Slot {
    // What every update reads comes first, in the slot's first two cache lines.
    Vec4 from{0.0f};
    Vec4 to{0.0f};
    Ticks elapsed = 0;
    Ticks duration = 0;
    /// 1 / duration, so progress is one float multiply per update.
    float perTick = 0.0f;
    void* target = nullptr;
    ApplyFn apply = nullptr;
    // advance() leaves the tween alone until the clock's frame number is greater than this.
    std::int64_t createdFrame = 0;
    // Raised when a tween ends, not when one starts, so old refs go stale at once even if the slot
    // is never reused.
    std::uint32_t generation = 0;
    Ease easing = kDefaultEase;
    Interp mode = Interp::Lerp;
    Writes writes = Writes::Custom;
    bool snap = false;
    // Links the slot into the free list or the pending list. It is on at most one of them, so a
    // single field is enough.
    std::uint32_t nextFree = kNone;
    // Key and owner are only compared as addresses here and not read through.
    const void* key = nullptr;
    SceneObject* owner = nullptr;
    /// floatValue's setter; the tween's target points here.
    std::function<void(float)> setter;
    std::function<void()> onComplete;

    [[nodiscard, gnu::always_inline]] Vec4 valueAt(float t) const {
        // The end value is returned directly instead of through the easing, so float rounding
        // cannot leave it slightly off. For EulerLerp it also restores the requested number: 350
        // to 10 passes 360 halfway, yet the last write is 10 and not 370.
        if (t >= 1.0f) return snap || mode == Interp::Whole ? roundAll(to) : to;
        const float e = ease(easing, t);
        Vec4 v;
        switch (mode) {
            case Interp::Slerp:
                // glm::slerp flips the end when the dot product is negative: the shorter arc.
                return toVec4(glm::slerp(toQuat(from), toQuat(to), e));
            case Interp::EulerLerp:
                v = from + e * Vec4(deltaAngle(from.x, to.x), deltaAngle(from.y, to.y),
                                    deltaAngle(from.z, to.z), deltaAngle(from.w, to.w));
                break;
            case Interp::Whole:
                // Rounds whatever the snap flag says: from 0 to 10 at e = 0.26 gives 2.6, written
                // as 3.
                return roundAll(from + e * (to - from));
            case Interp::Lerp:
                v = from + e * (to - from);
                break;
        }
        return snap ? roundAll(v) : v;
    }

    // The single-axis, integer and float kinds read only v.x, since their start and end are one
    // number spread over all four components. The call may run user code that kills this very
    // tween, so the caller has to check the entry again afterwards.
    [[gnu::always_inline]] void write(const Vec4& v) const {
        switch (writes) {
            case Writes::Custom:
                if (apply != nullptr) apply(target, v);
                return;
            case Writes::Position:
                return asTransform(target).setPosition(Vec3(v));
            case Writes::WorldX:
                return setWorldAxis<0>(asTransform(target), v.x);
            case Writes::WorldY:
                return setWorldAxis<1>(asTransform(target), v.x);
            case Writes::WorldZ:
                return setWorldAxis<2>(asTransform(target), v.x);
            case Writes::LocalX:
                return setLocalAxis<0>(asTransform(target), v.x);
            case Writes::LocalY:
                return setLocalAxis<1>(asTransform(target), v.x);
            case Writes::LocalZ:
                return setLocalAxis<2>(asTransform(target), v.x);
            case Writes::LocalScale:
                return asTransform(target).setLocalScale(Vec3(v));
            case Writes::Rotation:
                return asTransform(target).setRotation(toQuat(v));
            case Writes::LocalRotation:
                return asTransform(target).setLocalRotation(toQuat(v));
            case Writes::Euler:
                return asTransform(target).setEulerAngles(Vec3(v));
            case Writes::LocalEuler:
                return asTransform(target).setLocalEulerAngles(Vec3(v));
            case Writes::Integer:
                // Interp::Whole has rounded the value already.
                *static_cast<int*>(target) = static_cast<int>(v.x);
                return;
            case Writes::FloatSetter:
                // The function being called lives in this slot. If it kills its own tween,
                // release() only parks the slot during advance(), so the function is not destroyed
                // while it runs.
                return (*static_cast<const std::function<void(float)>*>(target))(v.x);
        }
    }
};

// Reads the slot without a null or range check, which holds because chunks stay allocated as long
// as the engine. A slot that has been reused fails the test too, its generation having moved on.
bool TweenEngine::Entry::live() const {
    return slot->generation == generation;
}

struct TweenEngine::Chunk {
    std::array<Slot, kChunkSize> slots;
};

// ---- TweenRef ----------------------------------------------------------------------------------

TweenRef TweenRef::ease(Ease easing) const {
    // A default-constructed ref has no engine and falls through to null, as does one whose tween
    // is over. Elapsed time is kept, so changing the easing midway makes the value jump to the new
    // curve at the next update. The engine itself must still exist when a ref is used.
    if (auto* s = engine_ != nullptr ? engine_->find(index_, generation_) : nullptr) s->easing = easing;
    return *this;
}

// A tween holds one callback, so a second call replaces the first. On an ended tween the callback
// is dropped and will not run.
TweenRef TweenRef::onComplete(std::function<void()> callback) const {
    if (auto* s = engine_ != nullptr ? engine_->find(index_, generation_) : nullptr)
        s->onComplete = std::move(callback);
    return *this;
}

TweenRef TweenRef::snap(bool on) const {
    if (auto* s = engine_ != nullptr ? engine_->find(index_, generation_) : nullptr) s->snap = on;
    return *this;
}

// Already false inside the tween's own completion callback, because advance() releases the slot
// before calling it.
bool TweenRef::isActive() const {
    return engine_ != nullptr && engine_->find(index_, generation_) != nullptr;
}

// Releases the slot by index without searching order_. The entry left there is stale and is
// squeezed out by the next pass or by dropStaleEntries().
void TweenRef::kill() const {
    if (engine_ != nullptr && engine_->find(index_, generation_) != nullptr) engine_->release(index_);
}

// ---- TweenEngine -------------------------------------------------------------------------------

TweenEngine::TweenEngine(const FrameClock& clock) : clock_(&clock), freeHead_(kNone), pendingHead_(kNone) {}

// Defined here because destroying the unique_ptrs in chunks_ needs the complete Chunk type, which
// the header only declares. Tweens still running end without completing.
TweenEngine::~TweenEngine() = default;

// The start is read at this call, not at the first update. All three axes are written from it, so
// position changes made by others during the tween are overwritten.
TweenRef TweenEngine::move(Transform& transform, const Vec3& worldEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.position(), 0.0f), Vec4(worldEnd, 0.0f),
                 seconds, Writes::Position, &transform, Interp::Lerp);
}

// Vec4(float) fills all four components; write() uses the first, whichever axis is meant.
TweenRef TweenEngine::moveX(Transform& transform, float worldEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.position().x), Vec4(worldEnd), seconds,
                 Writes::WorldX, &transform, Interp::Lerp);
}

TweenRef TweenEngine::moveY(Transform& transform, float worldEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.position().y), Vec4(worldEnd), seconds,
                 Writes::WorldY, &transform, Interp::Lerp);
}

TweenRef TweenEngine::moveZ(Transform& transform, float worldEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.position().z), Vec4(worldEnd), seconds,
                 Writes::WorldZ, &transform, Interp::Lerp);
}

TweenRef TweenEngine::localMoveX(Transform& transform, float localEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.localPosition().x), Vec4(localEnd), seconds,
                 Writes::LocalX, &transform, Interp::Lerp);
}

TweenRef TweenEngine::localMoveY(Transform& transform, float localEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.localPosition().y), Vec4(localEnd), seconds,
                 Writes::LocalY, &transform, Interp::Lerp);
}

TweenRef TweenEngine::localMoveZ(Transform& transform, float localEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.localPosition().z), Vec4(localEnd), seconds,
                 Writes::LocalZ, &transform, Interp::Lerp);
}

TweenRef TweenEngine::scale(Transform& transform, const Vec3& localEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.localScale(), 0.0f), Vec4(localEnd, 0.0f),
                 seconds, Writes::LocalScale, &transform, Interp::Lerp);
}

// The end is normalised because slerp works on unit quaternions and a caller's value may not be
// one.
TweenRef TweenEngine::rotate(Transform& transform, const Quat& worldEnd, float seconds) {
    return start(&transform, &transform.object(), toVec4(transform.rotation()),
                 toVec4(glm::normalize(worldEnd)), seconds, Writes::Rotation, &transform, Interp::Slerp);
}

TweenRef TweenEngine::localRotate(Transform& transform, const Quat& localEnd, float seconds) {
    return start(&transform, &transform.object(), toVec4(transform.localRotation()),
                 toVec4(glm::normalize(localEnd)), seconds, Writes::LocalRotation, &transform, Interp::Slerp);
}

// Each angle turns by at most half a circle, so asking for 360 from 0 does not spin the object.
TweenRef TweenEngine::rotateEuler(Transform& transform, const Vec3& worldDegrees, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.eulerAngles(), 0.0f),
                 Vec4(worldDegrees, 0.0f), seconds, Writes::Euler, &transform, Interp::EulerLerp);
}

TweenRef TweenEngine::localRotateEuler(Transform& transform, const Vec3& localDegrees, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.localEulerAngles(), 0.0f),
                 Vec4(localDegrees, 0.0f), seconds, Writes::LocalEuler, &transform, Interp::EulerLerp);
}

// Keeps a raw pointer to the field, which must outlive the tween. Passing the object that holds
// the field as owner ties the two together.
TweenRef TweenEngine::integer(int& field, SceneObject* owner, int end, float seconds) {
    return start(&field, owner, Vec4(static_cast<float>(field)), Vec4(static_cast<float>(end)), seconds,
                 Writes::Integer, &field, Interp::Whole);
}

TweenRef TweenEngine::value(const void* key, SceneObject* owner, const Vec4& from, const Vec4& to,
                            float seconds, ApplyFn apply, void* target, Interp mode) {
    TweenRef ref = start(key, owner, from, to, seconds, Writes::Custom, target, mode);
    // Set after start(), which clears apply for the slot it hands out. No update can come in
    // between.
    slot(ref.index_).apply = apply;
    return ref;
}

TweenRef TweenEngine::floatValue(const void* key, SceneObject* owner, float from, float to, float seconds,
                                 std::function<void(float)> setter) {
    TweenRef ref =
        start(key, owner, Vec4(from), Vec4(to), seconds, Writes::FloatSetter, nullptr, Interp::Lerp);
    Slot& s = slot(ref.index_);
    s.setter = std::move(setter);
    // The target can only be set now, as the setter's address is known once it sits in its slot.
    // Moving a slot would leave this pointer dangling.
    s.target = &s.setter;
    return ref;
}

TweenRef TweenEngine::start(const void* key, SceneObject* owner, const Vec4& from, const Vec4& to,
                            float seconds, Writes writes, void* target, Interp mode) {
    // Slots ended earlier in a running pass are not on the free list yet, so the pool may grow
    // here even though some tweens have just finished.
    if (freeHead_ == kNone) grow();
    const std::uint32_t index = freeHead_;
    Slot& s = slot(index);
    freeHead_ = s.nextFree;
    s.nextFree = kNone;
    s.from = from;
    s.to = to;
    s.key = key;
    s.owner = owner;
    s.writes = writes;
    s.apply = nullptr;
    s.target = target;
    s.elapsed = 0;
    // Zero, negative or NaN seconds give a duration of 0. Such a tween still waits for the next
    // frame, then writes its end value and completes in its first update.
    s.duration = seconds > 0.0f ? ticksFromSeconds(seconds) : 0;
    s.perTick = s.duration > 0 ? 1.0f / static_cast<float>(s.duration) : 0.0f;
    s.createdFrame = clock_->frame;
    s.easing = kDefaultEase;
    s.mode = mode;
    s.snap = false;
    ++activeCount_;
    // Kills between frames leave stale entries; drop them rather than grow (not while a loop
    // walks order_ by position).
    if (order_.size() == order_.capacity() && walking_ == 0) dropStaleEntries();
    // May reallocate order_ in the middle of a walk, which is why the loops below use positions
    // and copy each entry instead of holding references.
    order_.push_back({&s, index, s.generation});
    return {this, index, s.generation};
}

// The upper bits of the index pick the chunk and the lower six the slot: 130 is chunk 2, slot 2.
// The index is not checked, so it must come from the pool.
TweenEngine::Slot& TweenEngine::slot(std::uint32_t index) const {
    return chunks_[index >> kChunkShift]->slots[index & (kChunkSize - 1)];
}

TweenEngine::Slot* TweenEngine::find(std::uint32_t index, std::uint32_t generation) const {
    if ((index >> kChunkShift) >= chunks_.size()) return nullptr;
    Slot& s = slot(index);
    return s.generation == generation ? &s : nullptr;
}

// Called only when the free list is empty, so the chunk's last slot ends the new list. The second
// chunk has base 64: its slots are linked from 127 down to 64, and 64 is handed out first.
void TweenEngine::grow() {
    const auto base = static_cast<std::uint32_t>(chunks_.size()) << kChunkShift;
    chunks_.push_back(std::make_unique<Chunk>());
    // Linked back to front, so slots are handed out in index order.
    for (std::uint32_t i = kChunkSize; i-- > 0;) {
        chunks_.back()->slots[i].nextFree = freeHead_;
        freeHead_ = base + i;
    }
    // Room for every slot twice: a pass may hold this frame's finished tweens and the ones their
    // callbacks start.
    order_.reserve(2 * static_cast<std::size_t>(base + kChunkSize));
}

// The index must name a running tween, so callers check the generation first. A second release
// would lower activeCount_ twice and link the slot into a list twice.
void TweenEngine::release(std::uint32_t index) {
    Slot& s = slot(index);
    // Every ref and entry of the tween that ended names the generation before.
    ++s.generation;
    --activeCount_;
    if (advancing_) {
        s.nextFree = pendingHead_;
        pendingHead_ = index;
    } else {
        recycle(index);
    }
}

// Captures are freed here. For a tween that ended inside advance(), whatever its setter holds
// therefore stays alive until the pass is over.
void TweenEngine::recycle(std::uint32_t index) {
    Slot& s = slot(index);
    s.nextFree = freeHead_;
    freeHead_ = index;
    // Last: destroying captures may run code that kills or starts tweens.
    s.setter = nullptr;
    s.onComplete = nullptr;
}

// Shifts entries to lower positions, so it must not run while a loop is walking order_. The order
// of the remaining tweens is kept.
void TweenEngine::dropStaleEntries() {
    std::erase_if(order_, [](const Entry& e) { return !e.live(); });
}

void TweenEngine::kill(const void* key) {
    if (key == nullptr || activeCount_ == 0) return;
    // A counter and not a flag, because walks nest: a callback in advance() may call kill(), and
    // the outer walk must stay protected after the inner one ends.
    ++walking_;
    // By index: releasing drops captures, whose destructors may start tweens.
    for (std::size_t n = 0; n < order_.size(); ++n) {
        const Entry e = order_[n];
        // During advance() a kept tween may appear twice in order_. Releasing it at the first copy
        // makes the second stale, so it is not released again.
        if (e.live() && e.slot->key == key) release(e.index);
    }
    --walking_;
}

void TweenEngine::onObjectDestroyed(const SceneObject& object) {
    // Every freed object comes here; most scenes have far more objects than tweens.
    if (activeCount_ == 0) return;
    ++walking_;
    for (std::size_t n = 0; n < order_.size(); ++n) {
        const Entry e = order_[n];
        // Tweens without an owner hold null here and so cannot match.
        if (e.live() && e.slot->owner == &object) release(e.index);
    }
    --walking_;
}

void TweenEngine::advance() {
    if (advancing_) return;  // from a callback of this very pass: the pass already covers it
    advancing_ = true;
    ++walking_;
    // Read once, so every tween in the pass moves by the same amount.
    const Ticks delta = clock_->delta;
    const std::int64_t frame = clock_->frame;
    // One pass, by position, over the tweens that existed when it began, squeezing out the
    // entries of ended tweens as it goes. Callbacks append to order_ (the tweens they start
    // first move next frame) and kill by walking all of it; the gap the squeeze leaves behind
    // holds only stale entries and copies of kept ones, which they pass over.
    const std::size_t count = order_.size();
    // Stays at or below n, so writing a kept entry back does not overwrite one that is still to be
    // read.
    std::size_t kept = 0;
    for (std::size_t n = 0; n < count; ++n) {
        const Entry e = order_[n];
        if (!e.live()) continue;
        Slot* s = e.slot;
        if (s->createdFrame < frame) {
            s->elapsed += delta;
            // Decided on ticks and not on t, so rounding in the multiply cannot shift the
            // finishing frame. With a duration of 200, 50 elapsed ticks give t = 0.25, and 230
            // give exactly 1, the excess being dropped.
            const bool done = s->elapsed >= s->duration;
            const float t = done ? 1.0f : static_cast<float>(s->elapsed) * s->perTick;
            s->write(s->valueAt(t));
            // The write may have started or killed tweens, this one included; a killed tween
            // never completes.
            if (!e.live()) continue;
            if (done) {
                // Moved out and released before the call, so the callback sees its tween as over
                // and killing its key does not touch it. The captures die at the end of this
                // iteration.
                std::function<void()> callback = std::move(s->onComplete);
                release(e.index);
                if (callback) callback();
                continue;
            }
        }
        order_[kept++] = e;
    }
    // Removes only the gap; tweens started during the pass sit from count onwards and slide down.
    // With 5 entries, 2 ended and 1 started, positions 3 and 4 go and 4 entries remain.
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(kept),
                 order_.begin() + static_cast<std::ptrdiff_t>(count));
    --walking_;
    advancing_ = false;
    while (pendingHead_ != kNone) {
        const std::uint32_t index = pendingHead_;
        // Read before recycle(), which overwrites nextFree with the free list's head.
        pendingHead_ = slot(index).nextFree;
        recycle(index);
    }
}

}  // namespace ys
