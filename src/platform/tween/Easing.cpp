#include "platform/tween/Easing.h"

#include <cmath>
#include <iterator>
#include <numbers>

#include "platform/tween/EaseNames.h"

namespace ys {
namespace easing {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElastic = 2.0f * kPi / 3.0f;
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;
constexpr float kBounce = 7.5625f;
constexpr float kBounceStep = 2.75f;

float cube(float x) {
    return x * x * x;
}

}  // namespace

float linear(float t) {
    return t;
}
float inQuad(float t) {
    return t * t;
}
float outQuad(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}
float inOutQuad(float t) {
    return t < 0.5f ? 2.0f * t * t : 1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t) / 2.0f;
}
float inCubic(float t) {
    return cube(t);
}
float outCubic(float t) {
    return 1.0f - cube(1.0f - t);
}
float inOutCubic(float t) {
    return t < 0.5f ? 4.0f * cube(t) : 1.0f - cube(2.0f - 2.0f * t) / 2.0f;
}
float inSine(float t) {
    return 1.0f - std::cos(t * kPi / 2.0f);
}
float outSine(float t) {
    return std::sin(t * kPi / 2.0f);
}
float inOutSine(float t) {
    return -(std::cos(kPi * t) - 1.0f) / 2.0f;
}
float inExpo(float t) {
    return t == 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
}
float outExpo(float t) {
    return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
}
float inOutExpo(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f : (2.0f - std::exp2(10.0f - 20.0f * t)) / 2.0f;
}
float inBack(float t) {
    return (kBack + 1.0f) * cube(t) - kBack * t * t;
}
float outBack(float t) {
    return 1.0f + (kBack + 1.0f) * cube(t - 1.0f) + kBack * (t - 1.0f) * (t - 1.0f);
}
float inOutBack(float t) {
    const float u = 2.0f * t;
    return t < 0.5f
               ? u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f
               : ((u - 2.0f) * (u - 2.0f) * ((kBackInOut + 1.0f) * (u - 2.0f) + kBackInOut) + 2.0f) / 2.0f;
}
float inElastic(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
}
float outElastic(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
}
float inOutElastic(float t) {
    if (t == 0.0f || t == 1.0f) return t;
    const float s = std::sin((20.0f * t - 11.125f) * kElasticInOut);
    return t < 0.5f ? -std::exp2(20.0f * t - 10.0f) * s / 2.0f
                    : std::exp2(10.0f - 20.0f * t) * s / 2.0f + 1.0f;
}
float inBounce(float t) {
    return 1.0f - outBounce(1.0f - t);
}
float outBounce(float t) {
    if (t < 1.0f / kBounceStep) return kBounce * t * t;
    if (t < 2.0f / kBounceStep) return kBounce * (t - 1.5f / kBounceStep) * (t - 1.5f / kBounceStep) + 0.75f;
    if (t < 2.5f / kBounceStep)
        return kBounce * (t - 2.25f / kBounceStep) * (t - 2.25f / kBounceStep) + 0.9375f;
    return kBounce * (t - 2.625f / kBounceStep) * (t - 2.625f / kBounceStep) + 0.984375f;
}
float inOutBounce(float t) {
    return t < 0.5f ? (1.0f - outBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + outBounce(2.0f * t - 1.0f)) / 2.0f;
}

}  // namespace easing

namespace {

using Curve = float (*)(float);

Curve curveOf(Ease e) {
    switch (e) {
        case Ease::Linear:
            return easing::linear;
        case Ease::InQuad:
            return easing::inQuad;
        case Ease::OutQuad:
            return easing::outQuad;
        case Ease::InOutQuad:
            return easing::inOutQuad;
        case Ease::InCubic:
            return easing::inCubic;
        case Ease::OutCubic:
            return easing::outCubic;
        case Ease::InOutCubic:
            return easing::inOutCubic;
        case Ease::InSine:
            return easing::inSine;
        case Ease::OutSine:
            return easing::outSine;
        case Ease::InOutSine:
            return easing::inOutSine;
        case Ease::InExpo:
            return easing::inExpo;
        case Ease::OutExpo:
            return easing::outExpo;
        case Ease::InOutExpo:
            return easing::inOutExpo;
        case Ease::InBack:
            return easing::inBack;
        case Ease::OutBack:
            return easing::outBack;
        case Ease::InOutBack:
            return easing::inOutBack;
        case Ease::InElastic:
            return easing::inElastic;
        case Ease::OutElastic:
            return easing::outElastic;
        case Ease::InOutElastic:
            return easing::inOutElastic;
        case Ease::InBounce:
            return easing::inBounce;
        case Ease::OutBounce:
            return easing::outBounce;
        case Ease::InOutBounce:
            return easing::inOutBounce;
    }
    return curveOf(kDefaultEase);
}

// The names are the scene files' table, indexed by the enumerator.
constexpr auto& kNames = EnumNames<Ease>::names;
static_assert(std::size(kNames) == static_cast<std::size_t>(Ease::InOutBounce) + 1);

constexpr bool namesInEnumeratorOrder() {
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i].first != static_cast<Ease>(i)) return false;
    return true;
}
static_assert(namesInEnumeratorOrder());

/// A value outside the enumeration (a bad cast) counts as the default.
std::size_t nameIndex(Ease e) {
    const auto i = static_cast<std::size_t>(e);
    return i < std::size(kNames) ? i : static_cast<std::size_t>(kDefaultEase);
}

}  // namespace

float ease(Ease easing, float t) {
    // The formulas meet 0 and 1 only up to float rounding (Back's constants, the sines); a tween
    // must land exactly on its end value, so the ends are pinned here.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return curveOf(easing)(t);
}

Ease parseEase(std::string_view name, bool& ok) {
    for (const auto& [value, known] : kNames) {
        if (known == name) {
            ok = true;
            return value;
        }
    }
    ok = false;
    return kDefaultEase;
}

std::string_view easeName(Ease easing) {
    return kNames[nameIndex(easing)].second;
}

}  // namespace ys
