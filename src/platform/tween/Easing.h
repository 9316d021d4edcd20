#pragma once

#include <cmath>
#include <numbers>
#include <string_view>

namespace ys {

/// How a tween's progress maps to its value. Names match the scene files ("OutQuad").
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// What a tween uses when nobody picks an easing.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// The easing named `name` ("InOutSine"); unknown names give the default with `ok` false.
Ease parseEase(std::string_view name, bool& ok);
/// The scene-file name of an easing ("OutQuad").
std::string_view easeName(Ease easing);

/// The standard Penner easings, each a pure function of t in 0..1. Inline, in float: a tween
/// update evaluates one per running tween every frame.
namespace easing {
namespace detail {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kBack = 1.70158f;
inline constexpr float kBackInOut = kBack * 1.525f;
inline constexpr float kElastic = 2.0f * kPi / 3.0f;
inline constexpr float kElasticInOut = 2.0f * kPi / 4.5f;
inline constexpr float kBounce = 7.5625f;
inline constexpr float kBounceStep = 2.75f;

constexpr float cube(float x) {
    return x * x * x;
}

}  // namespace detail

/// t
constexpr float linear(float t) {
    return t;
}
/// t²
constexpr float inQuad(float t) {
    return t * t;
}
/// 1 − (1 − t)²
constexpr float outQuad(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}
/// t < ½: 2t²; else 1 − (−2t + 2)² / 2
constexpr float inOutQuad(float t) {
    return t < 0.5f ? 2.0f * t * t : 1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t) / 2.0f;
}
/// t³
constexpr float inCubic(float t) {
    return detail::cube(t);
}
/// 1 − (1 − t)³
constexpr float outCubic(float t) {
    return 1.0f - detail::cube(1.0f - t);
}
/// t < ½: 4t³; else 1 − (−2t + 2)³ / 2
constexpr float inOutCubic(float t) {
    return t < 0.5f ? 4.0f * detail::cube(t) : 1.0f - detail::cube(2.0f - 2.0f * t) / 2.0f;
}
/// 1 − cos(tπ/2)
inline float inSine(float t) {
    return 1.0f - std::cos(t * detail::kPi / 2.0f);
}
/// sin(tπ/2)
inline float outSine(float t) {
    return std::sin(t * detail::kPi / 2.0f);
}
/// −(cos(πt) − 1) / 2
inline float inOutSine(float t) {
    return -(std::cos(detail::kPi * t) - 1.0f) / 2.0f;
}
/// 2^(10t − 10), 0 at t = 0
inline float inExpo(float t) {
    return t == 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
}
/// 1 − 2^(−10t), 1 at t = 1
inline float outExpo(float t) {
    return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
}
/// t < ½: 2^(20t − 10) / 2; else (2 − 2^(−20t + 10)) / 2
inline float inOutExpo(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f : (2.0f - std::exp2(10.0f - 20.0f * t)) / 2.0f;
}
/// c₃t³ − c₁t², with c₁ = 1.70158 and c₃ = c₁ + 1
constexpr float inBack(float t) {
    return (detail::kBack + 1.0f) * detail::cube(t) - detail::kBack * t * t;
}
/// 1 + c₃(t − 1)³ + c₁(t − 1)²
constexpr float outBack(float t) {
    return 1.0f + (detail::kBack + 1.0f) * detail::cube(t - 1.0f) + detail::kBack * (t - 1.0f) * (t - 1.0f);
}
/// c₂ = 1.525·c₁; t < ½: (2t)²((c₂ + 1)·2t − c₂) / 2; else ((2t − 2)²((c₂ + 1)(2t − 2) + c₂) + 2) / 2
constexpr float inOutBack(float t) {
    constexpr float c = detail::kBackInOut;
    const float u = 2.0f * t;
    return t < 0.5f ? u * u * ((c + 1.0f) * u - c) / 2.0f
                    : ((u - 2.0f) * (u - 2.0f) * ((c + 1.0f) * (u - 2.0f) + c) + 2.0f) / 2.0f;
}
/// −2^(10t − 10)·sin((10t − 10.75)·c₄), with c₄ = 2π/3
inline float inElastic(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * detail::kElastic);
}
/// 2^(−10t)·sin((10t − 0.75)·c₄) + 1
inline float outElastic(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * detail::kElastic) + 1.0f;
}
/// c₅ = 2π/4.5; t < ½: −2^(20t − 10)·sin((20t − 11.125)·c₅) / 2;
/// else 2^(−20t + 10)·sin((20t − 11.125)·c₅) / 2 + 1
inline float inOutElastic(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    const float s = std::sin((20.0f * t - 11.125f) * detail::kElasticInOut);
    return t < 0.5f ? -std::exp2(20.0f * t - 10.0f) * s / 2.0f
                    : std::exp2(10.0f - 20.0f * t) * s / 2.0f + 1.0f;
}
/// Four parabolic hops with n₁ = 7.5625, d₁ = 2.75: n₁t² below 1/d₁, then
/// n₁(t − 1.5/d₁)² + 0.75, n₁(t − 2.25/d₁)² + 0.9375, n₁(t − 2.625/d₁)² + 0.984375
constexpr float outBounce(float t) {
    constexpr float n = detail::kBounce;
    constexpr float d = detail::kBounceStep;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) return n * (t - 1.5f / d) * (t - 1.5f / d) + 0.75f;
    if (t < 2.5f / d) return n * (t - 2.25f / d) * (t - 2.25f / d) + 0.9375f;
    return n * (t - 2.625f / d) * (t - 2.625f / d) + 0.984375f;
}
/// 1 − outBounce(1 − t)
constexpr float inBounce(float t) {
    return 1.0f - outBounce(1.0f - t);
}
/// t < ½: (1 − outBounce(1 − 2t)) / 2; else (1 + outBounce(2t − 1)) / 2
constexpr float inOutBounce(float t) {
    return t < 0.5f ? (1.0f - outBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + outBounce(2.0f * t - 1.0f)) / 2.0f;
}

}  // namespace easing

/// Eased progress of `t` (clamped to 0..1). Exactly 0 at 0 and exactly 1 at 1 for every easing,
/// so a tween lands on its end value; Back and Elastic overshoot in between.
[[gnu::always_inline]] inline float ease(Ease easing, float t) {
    // The formulas meet 0 and 1 only up to float rounding (Back's constants, the sines); a tween
    // must land exactly on its end value, so the ends are pinned here.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (easing) {
        case Ease::Linear:
            return easing::linear(t);
        case Ease::InQuad:
            return easing::inQuad(t);
        case Ease::OutQuad:
            return easing::outQuad(t);
        case Ease::InOutQuad:
            return easing::inOutQuad(t);
        case Ease::InCubic:
            return easing::inCubic(t);
        case Ease::OutCubic:
            return easing::outCubic(t);
        case Ease::InOutCubic:
            return easing::inOutCubic(t);
        case Ease::InSine:
            return easing::inSine(t);
        case Ease::OutSine:
            return easing::outSine(t);
        case Ease::InOutSine:
            return easing::inOutSine(t);
        case Ease::InExpo:
            return easing::inExpo(t);
        case Ease::OutExpo:
            return easing::outExpo(t);
        case Ease::InOutExpo:
            return easing::inOutExpo(t);
        case Ease::InBack:
            return easing::inBack(t);
        case Ease::OutBack:
            return easing::outBack(t);
        case Ease::InOutBack:
            return easing::inOutBack(t);
        case Ease::InElastic:
            return easing::inElastic(t);
        case Ease::OutElastic:
            return easing::outElastic(t);
        case Ease::InOutElastic:
            return easing::inOutElastic(t);
        case Ease::InBounce:
            return easing::inBounce(t);
        case Ease::OutBounce:
            return easing::outBounce(t);
        case Ease::InOutBounce:
            return easing::inOutBounce(t);
    }
    // A value outside the enumeration (a bad cast) counts as the default.
    static_assert(kDefaultEase == Ease::OutQuad);
    return easing::outQuad(t);
}

}  // namespace ys
