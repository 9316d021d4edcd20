#pragma once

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

/// Eased progress of `t` (clamped to 0..1). Exactly 0 at 0 and exactly 1 at 1 for every easing,
/// so a tween lands on its end value; Back and Elastic overshoot in between.
float ease(Ease easing, float t);

/// The easing named `name` ("InOutSine"); unknown names give the default with `ok` false.
Ease parseEase(std::string_view name, bool& ok);
/// The scene-file name of an easing ("OutQuad").
std::string_view easeName(Ease easing);

/// The standard Penner easings, each a pure function of t in 0..1.
namespace easing {

/// t
float linear(float t);
/// t²
float inQuad(float t);
/// 1 − (1 − t)²
float outQuad(float t);
/// t < ½: 2t²; else 1 − (−2t + 2)² / 2
float inOutQuad(float t);
/// t³
float inCubic(float t);
/// 1 − (1 − t)³
float outCubic(float t);
/// t < ½: 4t³; else 1 − (−2t + 2)³ / 2
float inOutCubic(float t);
/// 1 − cos(tπ/2)
float inSine(float t);
/// sin(tπ/2)
float outSine(float t);
/// −(cos(πt) − 1) / 2
float inOutSine(float t);
/// 2^(10t − 10), 0 at t = 0
float inExpo(float t);
/// 1 − 2^(−10t), 1 at t = 1
float outExpo(float t);
/// t < ½: 2^(20t − 10) / 2; else (2 − 2^(−20t + 10)) / 2
float inOutExpo(float t);
/// c₃t³ − c₁t², with c₁ = 1.70158 and c₃ = c₁ + 1
float inBack(float t);
/// 1 + c₃(t − 1)³ + c₁(t − 1)²
float outBack(float t);
/// c₂ = 1.525·c₁; t < ½: (2t)²((c₂ + 1)·2t − c₂) / 2; else ((2t − 2)²((c₂ + 1)(2t − 2) + c₂) + 2) / 2
float inOutBack(float t);
/// −2^(10t − 10)·sin((10t − 10.75)·c₄), with c₄ = 2π/3
float inElastic(float t);
/// 2^(−10t)·sin((10t − 0.75)·c₄) + 1
float outElastic(float t);
/// c₅ = 2π/4.5; t < ½: −2^(20t − 10)·sin((20t − 11.125)·c₅) / 2;
/// else 2^(−20t + 10)·sin((20t − 11.125)·c₅) / 2 + 1
float inOutElastic(float t);
/// 1 − outBounce(1 − t)
float inBounce(float t);
/// Four parabolic hops with n₁ = 7.5625, d₁ = 2.75: n₁t² below 1/d₁, then
/// n₁(t − 1.5/d₁)² + 0.75, n₁(t − 2.25/d₁)² + 0.9375, n₁(t − 2.625/d₁)² + 0.984375
float outBounce(float t);
/// t < ½: (1 − outBounce(1 − 2t)) / 2; else (1 + outBounce(2t − 1)) / 2
float inOutBounce(float t);

}  // namespace easing
}  // namespace ys
