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

constexpr std::uint32_t kNone = 0xffffffffu;
constexpr std::uint32_t kChunkShift = 6;
constexpr std::uint32_t kChunkSize = 1u << kChunkShift;

Vec4 toVec4(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
Quat toQuat(const Vec4& v) {
    return {v.w, v.x, v.y, v.z};
}
Transform& asTransform(void* t) {
    return *static_cast<Transform*>(t);
}

void applyPosition(void* t, const Vec4& v) {
    asTransform(t).setPosition(Vec3(v));
}
void applyScale(void* t, const Vec4& v) {
    asTransform(t).setLocalScale(Vec3(v));
}
void applyRotation(void* t, const Vec4& v) {
    asTransform(t).setRotation(toQuat(v));
}
void applyLocalRotation(void* t, const Vec4& v) {
    asTransform(t).setLocalRotation(toQuat(v));
}
void applyEuler(void* t, const Vec4& v) {
    asTransform(t).setEulerAngles(Vec3(v));
}
void applyLocalEuler(void* t, const Vec4& v) {
    asTransform(t).setLocalEulerAngles(Vec3(v));
}

template <int Axis>
void applyWorldAxis(void* t, const Vec4& v) {
    Transform& tr = asTransform(t);
    Vec3 p = tr.position();
    p[Axis] = v.x;
    tr.setPosition(p);
}

template <int Axis>
void applyLocalAxis(void* t, const Vec4& v) {
    Transform& tr = asTransform(t);
    Vec3 p = tr.localPosition();
    p[Axis] = v.x;
    tr.setLocalPosition(p);
}

// Interp::Whole has rounded the value already.
void applyInt(void* t, const Vec4& v) {
    *static_cast<int*>(t) = static_cast<int>(v.x);
}

void applyFloatSetter(void* t, const Vec4& v) {
    (*static_cast<std::function<void(float)>*>(t))(v.x);
}

Vec4 roundAll(const Vec4& v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)};
}

}  // namespace

struct TweenEngine::Slot {
    // What every update reads comes first, in the slot's first two cache lines.
    Vec4 from{0.0f};
    Vec4 to{0.0f};
    Ticks elapsed = 0;
    Ticks duration = 0;
    /// 1 / duration, so progress is one float multiply per update.
    float perTick = 0.0f;
    ApplyFn apply = nullptr;
    void* target = nullptr;
    std::int64_t createdFrame = 0;
    std::uint32_t generation = 0;
    Ease easing = kDefaultEase;
    Interp mode = Interp::Lerp;
    bool snap = false;
    bool active = false;
    std::uint32_t nextFree = kNone;
    const void* key = nullptr;
    SceneObject* owner = nullptr;
    /// floatValue's setter; the tween's target points here.
    std::function<void(float)> setter;
    std::function<void()> onComplete;

    [[nodiscard, gnu::always_inline]] Vec4 valueAt(float t) const {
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
                return roundAll(from + e * (to - from));
            case Interp::Lerp:
                v = from + e * (to - from);
                break;
        }
        return snap ? roundAll(v) : v;
    }
};

bool TweenEngine::Entry::live() const {
    return slot->active && slot->generation == generation;
}

struct TweenEngine::Chunk {
    std::array<Slot, kChunkSize> slots;
};

// ---- TweenRef ----------------------------------------------------------------------------------

TweenRef TweenRef::ease(Ease easing) const {
    if (auto* s = engine_ != nullptr ? engine_->find(index_, generation_) : nullptr) s->easing = easing;
    return *this;
}

TweenRef TweenRef::onComplete(std::function<void()> callback) const {
    if (auto* s = engine_ != nullptr ? engine_->find(index_, generation_) : nullptr)
        s->onComplete = std::move(callback);
    return *this;
}

TweenRef TweenRef::snap(bool on) const {
    if (auto* s = engine_ != nullptr ? engine_->find(index_, generation_) : nullptr) s->snap = on;
    return *this;
}

bool TweenRef::isActive() const {
    return engine_ != nullptr && engine_->find(index_, generation_) != nullptr;
}

void TweenRef::kill() const {
    if (engine_ != nullptr && engine_->find(index_, generation_) != nullptr) engine_->release(index_);
}

// ---- TweenEngine -------------------------------------------------------------------------------

TweenEngine::TweenEngine(const FrameClock& clock) : clock_(&clock), freeHead_(kNone), pendingHead_(kNone) {}

TweenEngine::~TweenEngine() = default;

TweenRef TweenEngine::move(Transform& transform, const Vec3& worldEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.position(), 0.0f), Vec4(worldEnd, 0.0f),
                 seconds, applyPosition, &transform, Interp::Lerp);
}

TweenRef TweenEngine::moveX(Transform& transform, float worldEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.position().x), Vec4(worldEnd), seconds,
                 applyWorldAxis<0>, &transform, Interp::Lerp);
}

TweenRef TweenEngine::moveY(Transform& transform, float worldEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.position().y), Vec4(worldEnd), seconds,
                 applyWorldAxis<1>, &transform, Interp::Lerp);
}

TweenRef TweenEngine::moveZ(Transform& transform, float worldEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.position().z), Vec4(worldEnd), seconds,
                 applyWorldAxis<2>, &transform, Interp::Lerp);
}

TweenRef TweenEngine::localMoveX(Transform& transform, float localEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.localPosition().x), Vec4(localEnd), seconds,
                 applyLocalAxis<0>, &transform, Interp::Lerp);
}

TweenRef TweenEngine::localMoveY(Transform& transform, float localEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.localPosition().y), Vec4(localEnd), seconds,
                 applyLocalAxis<1>, &transform, Interp::Lerp);
}

TweenRef TweenEngine::localMoveZ(Transform& transform, float localEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.localPosition().z), Vec4(localEnd), seconds,
                 applyLocalAxis<2>, &transform, Interp::Lerp);
}

TweenRef TweenEngine::scale(Transform& transform, const Vec3& localEnd, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.localScale(), 0.0f), Vec4(localEnd, 0.0f),
                 seconds, applyScale, &transform, Interp::Lerp);
}

TweenRef TweenEngine::rotate(Transform& transform, const Quat& worldEnd, float seconds) {
    return start(&transform, &transform.object(), toVec4(transform.rotation()),
                 toVec4(glm::normalize(worldEnd)), seconds, applyRotation, &transform, Interp::Slerp);
}

TweenRef TweenEngine::localRotate(Transform& transform, const Quat& localEnd, float seconds) {
    return start(&transform, &transform.object(), toVec4(transform.localRotation()),
                 toVec4(glm::normalize(localEnd)), seconds, applyLocalRotation, &transform, Interp::Slerp);
}

TweenRef TweenEngine::rotateEuler(Transform& transform, const Vec3& worldDegrees, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.eulerAngles(), 0.0f),
                 Vec4(worldDegrees, 0.0f), seconds, applyEuler, &transform, Interp::EulerLerp);
}

TweenRef TweenEngine::localRotateEuler(Transform& transform, const Vec3& localDegrees, float seconds) {
    return start(&transform, &transform.object(), Vec4(transform.localEulerAngles(), 0.0f),
                 Vec4(localDegrees, 0.0f), seconds, applyLocalEuler, &transform, Interp::EulerLerp);
}

TweenRef TweenEngine::integer(int& field, SceneObject* owner, int end, float seconds) {
    return start(&field, owner, Vec4(static_cast<float>(field)), Vec4(static_cast<float>(end)), seconds,
                 applyInt, &field, Interp::Whole);
}

TweenRef TweenEngine::value(const void* key, SceneObject* owner, const Vec4& from, const Vec4& to,
                            float seconds, ApplyFn apply, void* target, Interp mode) {
    return start(key, owner, from, to, seconds, apply, target, mode);
}

TweenRef TweenEngine::floatValue(const void* key, SceneObject* owner, float from, float to, float seconds,
                                 std::function<void(float)> setter) {
    TweenRef ref = start(key, owner, Vec4(from), Vec4(to), seconds, applyFloatSetter, nullptr, Interp::Lerp);
    Slot& s = slot(ref.index_);
    s.setter = std::move(setter);
    s.target = &s.setter;
    return ref;
}

TweenRef TweenEngine::start(const void* key, SceneObject* owner, const Vec4& from, const Vec4& to,
                            float seconds, ApplyFn apply, void* target, Interp mode) {
    if (freeHead_ == kNone) grow();
    const std::uint32_t index = freeHead_;
    Slot& s = slot(index);
    freeHead_ = s.nextFree;
    s.nextFree = kNone;
    s.from = from;
    s.to = to;
    s.key = key;
    s.owner = owner;
    s.apply = apply;
    s.target = target;
    s.elapsed = 0;
    s.duration = seconds > 0.0f ? ticksFromSeconds(seconds) : 0;
    s.perTick = s.duration > 0 ? 1.0f / static_cast<float>(s.duration) : 0.0f;
    s.createdFrame = clock_->frame;
    s.easing = kDefaultEase;
    s.mode = mode;
    s.snap = false;
    s.active = true;
    ++activeCount_;
    // Kills between frames leave stale entries; drop them rather than grow (not while a loop
    // walks order_ by position).
    if (order_.size() == order_.capacity() && walking_ == 0) dropStaleEntries();
    order_.push_back({&s, index, s.generation});
    return {this, index, s.generation};
}

TweenEngine::Slot& TweenEngine::slot(std::uint32_t index) const {
    return chunks_[index >> kChunkShift]->slots[index & (kChunkSize - 1)];
}

TweenEngine::Slot* TweenEngine::find(std::uint32_t index, std::uint32_t generation) const {
    if ((index >> kChunkShift) >= chunks_.size()) return nullptr;
    Slot& s = slot(index);
    return s.active && s.generation == generation ? &s : nullptr;
}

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

void TweenEngine::release(std::uint32_t index) {
    Slot& s = slot(index);
    s.active = false;
    ++s.generation;
    --activeCount_;
    if (advancing_) {
        s.nextFree = pendingHead_;
        pendingHead_ = index;
    } else {
        recycle(index);
    }
}

void TweenEngine::recycle(std::uint32_t index) {
    Slot& s = slot(index);
    s.nextFree = freeHead_;
    freeHead_ = index;
    // Last: destroying captures may run code that kills or starts tweens.
    s.setter = nullptr;
    s.onComplete = nullptr;
}

void TweenEngine::dropStaleEntries() {
    std::erase_if(order_, [](const Entry& e) { return !e.live(); });
}

void TweenEngine::kill(const void* key) {
    if (key == nullptr || activeCount_ == 0) return;
    ++walking_;
    // By index: releasing drops captures, whose destructors may start tweens.
    for (std::size_t n = 0; n < order_.size(); ++n) {
        const Entry e = order_[n];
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
        if (e.live() && e.slot->owner == &object) release(e.index);
    }
    --walking_;
}

void TweenEngine::advance() {
    if (advancing_) return;  // from a callback of this very pass: the pass already covers it
    advancing_ = true;
    ++walking_;
    const Ticks delta = clock_->delta;
    const std::int64_t frame = clock_->frame;
    // One pass, by position, over the tweens that existed when it began, squeezing out the
    // entries of ended tweens as it goes. Callbacks append to order_ (the tweens they start
    // first move next frame) and kill by walking all of it; the gap the squeeze leaves behind
    // holds only stale entries and copies of kept ones, which they pass over.
    const std::size_t count = order_.size();
    std::size_t kept = 0;
    for (std::size_t n = 0; n < count; ++n) {
        const Entry e = order_[n];
        if (!e.live()) continue;
        Slot* s = e.slot;
        if (s->createdFrame < frame) {
            s->elapsed += delta;
            const bool done = s->elapsed >= s->duration;
            const float t = done ? 1.0f : static_cast<float>(s->elapsed) * s->perTick;
            if (s->apply != nullptr) s->apply(s->target, s->valueAt(t));
            // The apply may have started or killed tweens, this one included; a killed tween
            // never completes.
            if (!e.live()) continue;
            if (done) {
                std::function<void()> callback = std::move(s->onComplete);
                release(e.index);
                if (callback) callback();
                continue;
            }
        }
        order_[kept++] = e;
    }
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(kept),
                 order_.begin() + static_cast<std::ptrdiff_t>(count));
    --walking_;
    advancing_ = false;
    while (pendingHead_ != kNone) {
        const std::uint32_t index = pendingHead_;
        pendingHead_ = slot(index).nextFree;
        recycle(index);
    }
}

}  // namespace ys
