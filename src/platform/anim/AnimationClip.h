#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"

namespace ys {

/// The transform channel a curve drives.
enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale };

/// One key of a curve: a value at a time of the clip. Rotation keys are Euler degrees.
struct Keyframe {
    float time = 0.0f;
    Vec3 value{0.0f};

    static void describe(Fields<Keyframe>& f) {
        f.field("time", &Keyframe::time, "Seconds into the state")
            .field("value", &Keyframe::value,
                   "The channel's value at that time (rotations in Euler degrees); values between keys are "
                   "interpolated");
    }
};

/// Keys for one channel of one transform: `path` leads from the animator's object to the
/// animated child ("" is the object itself, "Barrel/Slide" a descendant).
struct AnimationCurve {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    /// In increasing time order.
    std::vector<Keyframe> keys;
    /// A path that named nothing at run time has been logged.
    bool missingReported = false;

    static void describe(Fields<AnimationCurve>& f) {
        f.field("path", &AnimationCurve::path,
                "Path from the animator's object to the animated one; \"\" is the object itself")
            .field("property", &AnimationCurve::property, "The channel the keys drive")
            .field("keys", &AnimationCurve::keys, "The keys, in increasing time order");
    }
};

/// At `time` in the clip, calls the no-argument method `method` on the components of the
/// animator's object that declare it.
struct AnimationEvent {
    float time = 0.0f;
    std::string method;
    /// An event that found no such method at run time has been logged.
    bool missingReported = false;

    static void describe(Fields<AnimationEvent>& f) {
        f.field("time", &AnimationEvent::time, "Seconds into the state at which the method is called")
            .field("method", &AnimationEvent::method,
                   "A method of a component on the animator's object, called with no arguments");
    }
};

/// A named state of an animator: one clip of curves and events.
struct AnimatorState {
    std::string name;
    bool loop = false;
    /// Seconds of one pass; 0 means up to the last key or event.
    float length = 0.0f;
    std::vector<AnimationCurve> curves;
    /// Kept in time order by the scene reader.
    std::vector<AnimationEvent> events;

    static void describe(Fields<AnimatorState>& f) {
        f.field("name", &AnimatorState::name,
                "What the state is played by (defaultState, or a call from the game)")
            .field("loop", &AnimatorState::loop, "Starts over after each pass; otherwise holds the last pose")
            .field("length", &AnimatorState::length, "Seconds of one pass; 0 runs to the last key or event")
            .field("curves", &AnimatorState::curves,
                   "The animated channels of the objects below the animator")
            .field("events", &AnimatorState::events, "Methods called as the state's clock passes their time");
    }

    /// Ticks of one pass: `length` when set, else the latest key or event time.
    [[nodiscard]] Ticks lengthTicks() const;
};

/// The value of a curve's keys at `time` (seconds): linear between neighbouring keys, the
/// first value before the first key and the last after the last. Zero for no keys.
Vec3 sampleLinear(std::span<const Keyframe> keys, float time);
/// The same for Euler-degree keys, moving between neighbouring keys along the shorter arc
/// (spherical interpolation of their rotations).
Quat sampleRotation(std::span<const Keyframe> keys, float time);

/// The rotations of the last keys a curve was sampled between: turning Euler degrees into a
/// rotation is most of a sample's cost, and a curve stays between the same two keys for many
/// frames. A key whose value differs in any bit is turned again.
struct RotationKeysMemo {
    Vec3 euler[2]{Vec3(0.0f), Vec3(0.0f)};
    Quat rotation[2]{Quat(1.0f, 0.0f, 0.0f, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f)};
    bool known[2]{false, false};
    /// What the interpolation works out from the two rotations alone (the arc between them),
    /// while both stay as they are.
    bool arcKnown = false;
    bool nearlySame = false;
    Quat towards{1.0f, 0.0f, 0.0f, 0.0f};
    float angle = 0.0f;
    float sinAngle = 0.0f;
    /// The first of the two keys last sampled between, tried before searching the keys.
    std::size_t between = 0;
};
/// sampleRotation, bit for bit, turning only the keys `memo` does not hold.
Quat sampleRotation(std::span<const Keyframe> keys, float time, RotationKeysMemo& memo);

/// Every moment in `(from, to]` (or `[from, to]` with `includeFrom`) at which one of `events`
/// (in time order) comes round in a clip of `length` ticks: once per pass, every pass of a
/// looping clip, only the first pass otherwise. Calls `visit(eventIndex, absoluteTicks)` in time
/// order and stops early when it returns false (then returns false). Events past the end of a
/// clip that does not loop never come round, nor does anything in a looping clip of length 0.
template <class Visit>
bool forEachCrossing(std::span<const AnimationEvent> events, Ticks length, bool loop, Ticks from, Ticks to,
                     bool includeFrom, Visit&& visit) {
    if (to < from || events.empty()) return true;
    if (loop && length <= 0) return true;
    const Ticks passLength = loop ? length : 0;
    // A clip far shorter than a frame would otherwise spin here; no real clip comes near this.
    constexpr int kMaxPasses = 64;
    Ticks pass = passLength > 0 ? from / passLength : 0;
    for (int n = 0; n < kMaxPasses && pass * passLength <= to; ++n, ++pass) {
        const Ticks base = pass * passLength;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const Ticks at = ticksFromSeconds(events[i].time);
            if (!loop && at > length) continue;
            const Ticks t = base + at;
            if ((t > from || (includeFrom && t == from)) && t <= to && !visit(i, t)) return false;
        }
        if (passLength == 0) break;
    }
    return true;
}

}  // namespace ys

template <>
struct ys::EnumNames<ys::AnimatedProperty> {
    static constexpr std::pair<ys::AnimatedProperty, std::string_view> names[] = {
        {ys::AnimatedProperty::LocalPosition, "localPosition"},
        {ys::AnimatedProperty::LocalRotation, "localRotation"},
        {ys::AnimatedProperty::LocalScale, "localScale"}};
};
