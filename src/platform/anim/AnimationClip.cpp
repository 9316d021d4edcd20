#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cstring>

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
    }
    return memo.rotation[slot];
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
    const auto [i, f] = bracket(keys, time);
    return glm::slerp(memoRotation(memo, 0, keys[i].value), memoRotation(memo, 1, keys[i + 1].value), f);
}

}  // namespace ys
