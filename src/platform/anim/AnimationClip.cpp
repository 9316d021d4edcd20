#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace ys {

Ticks AnimatorState::lengthTicks() const {
    if (length > 0.0f) return ticksFromSeconds(length);
    float last = 0.0f;
    for (const AnimationCurve& c : curves)
        if (!c.keys.empty()) last = std::max(last, c.keys.back().time);
    for (const AnimationEvent& e : events) last = std::max(last, e.time);
    return ticksFromSeconds(last);
}

namespace {

/// Index i of the key pair (i, i + 1) around `time` and the fraction between them; keys has at
/// least two entries and `time` lies strictly inside their span.
std::pair<std::size_t, float> bracket(std::span<const Keyframe> keys, float time) {
    const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](float t, const Keyframe& k) { return t < k.time; });
    const std::size_t i = static_cast<std::size_t>(after - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    const float f = span > 0.0f ? (time - keys[i].time) / span : 1.0f;
    return {i, f};
}

/// The rotation of `euler` through slot `slot` of the memo.
Quat memoRotation(RotationKeysMemo& memo, int slot, const Vec3& euler) {
    // Bits, not values: -0 and 0 turn into rotations that differ in a sign.
    if (!memo.known[slot] || std::memcmp(&memo.euler[slot], &euler, sizeof euler) != 0) {
        memo.euler[slot] = euler;
        memo.rotation[slot] = quatFromEuler(euler);
        memo.known[slot] = true;
        memo.arcKnown = false;
    }
    return memo.rotation[slot];
}

/// glm::sin(x), remembered by the bits of x: the enemies of a level idle through the same clip
/// in step, so each frame asks the same sines of every one of them.
float rememberedSin(float x) {
    struct Remembered {
        std::uint32_t bits = 0;
        float sin = 0.0f;  // sin(+0), so every slot starts out true
    };
    thread_local std::array<Remembered, 128> slots{};
    const auto bits = std::bit_cast<std::uint32_t>(x);
    Remembered& slot = slots[(bits * 0x9E3779B1u) >> 25];
    if (slot.bits != bits) slot = {bits, glm::sin(x)};
    return slot.sin;
}

/// glm::slerp(x, y, a) for the rotations in the memo's slots, step for step, with what depends
/// on them alone worked out once.
Quat memoSlerp(RotationKeysMemo& memo, const Quat& x, const Quat& y, float a) {
    if (!memo.arcKnown) {
        Quat z = y;
        float cosTheta = glm::dot(x, y);
        // The shorter way round.
        if (cosTheta < 0.0f) {
            z = -y;
            cosTheta = -cosTheta;
        }
        memo.towards = z;
        memo.nearlySame = cosTheta > 1.0f - glm::epsilon<float>();
        if (!memo.nearlySame) {
            memo.angle = glm::acos(cosTheta);
            memo.sinAngle = glm::sin(memo.angle);
        }
        memo.arcKnown = true;
    }
    const Quat& z = memo.towards;
    if (memo.nearlySame)
        return Quat(glm::mix(x.w, z.w, a), glm::mix(x.x, z.x, a), glm::mix(x.y, z.y, a),
                    glm::mix(x.z, z.z, a));
    return (rememberedSin((1.0f - a) * memo.angle) * x + rememberedSin(a * memo.angle) * z) / memo.sinAngle;
}

}  // namespace

Vec3 sampleLinear(std::span<const Keyframe> keys, float time) {
    if (keys.empty()) return Vec3(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    const auto [i, f] = bracket(keys, time);
    return glm::mix(keys[i].value, keys[i + 1].value, f);
}

Quat sampleRotation(std::span<const Keyframe> keys, float time) {
    if (keys.empty()) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (time <= keys.front().time) return quatFromEuler(keys.front().value);
    if (time >= keys.back().time) return quatFromEuler(keys.back().value);
    const auto [i, f] = bracket(keys, time);
    return glm::slerp(quatFromEuler(keys[i].value), quatFromEuler(keys[i + 1].value), f);
}

Quat sampleRotation(std::span<const Keyframe> keys, float time, RotationKeysMemo& memo) {
    if (keys.empty()) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (time <= keys.front().time) return memoRotation(memo, 0, keys.front().value);
    if (time >= keys.back().time) return memoRotation(memo, 1, keys.back().value);
    // In keys in time order, the pair around a time is the one whose first key is the last at
    // or before it: the same pair as last time, mostly.
    std::size_t i = memo.between;
    float f = 0.0f;
    if (i + 1 < keys.size() && keys[i].time <= time && time < keys[i + 1].time) {
        const float span = keys[i + 1].time - keys[i].time;
        f = span > 0.0f ? (time - keys[i].time) / span : 1.0f;
    } else {
        std::tie(i, f) = bracket(keys, time);
        memo.between = i;
    }
    const Quat from = memoRotation(memo, 0, keys[i].value);
    const Quat to = memoRotation(memo, 1, keys[i + 1].value);
    return memoSlerp(memo, from, to, f);
}

}  // namespace ys
