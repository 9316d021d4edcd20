/*
 * Reads an animator's states from scene JSON, checks them, and plays one at a time on the
 * transforms below the animator's object. Reading checks plain values in the values pass and
 * paths, methods and the default state in the other. At run time play selects a state and resets
 * its clock, everyFrame moves the clock through advance, which fires the events passed, and
 * applyPose samples the curves. Event methods may call back into play or disable the animator, so
 * the play counter is compared after each call. Curve targets are cached and bound again when the
 * state or the object tree changes.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/world/World.h"

namespace ys {

// ---- Scene form ---------------------------------------------------------------------------------

namespace {

/// A seconds value as people write it: 0.5, not 0.500000.
std::string seconds(float value) {
    char text[32];
    // %g prints at most six significant digits, with an exponent where needed, so any float fits
    // the buffer.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

/// Value errors the field readers cannot see: names, order of keys, times.
void checkValues(const std::vector<AnimatorState>& states, ReadContext& ctx) {
    // The views point into the names in states, which must not change while the set is in use.
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < states.size(); ++i) {
        auto atState = ctx.at(i);
        const AnimatorState& s = states[i];
        if (s.name.empty()) {
            auto at = ctx.at("name");
            ctx.fail("a state needs a \"name\"");
        } else if (!names.insert(s.name).second) {
            auto at = ctx.at("name");
            ctx.fail("a second state named \"" + s.name + "\"");
        }
        if (s.length < 0.0f) {
            auto at = ctx.at("length");
            ctx.fail("a state's length cannot be negative");
        }
        for (std::size_t c = 0; c < s.curves.size(); ++c) {
            auto atCurves = ctx.at("curves");
            auto atCurve = ctx.at(c);
            const auto& keys = s.curves[c].keys;
            if (keys.empty()) {
                auto at = ctx.at("keys");
                ctx.fail("a curve needs at least one key");
            }
            for (std::size_t k = 0; k < keys.size(); ++k) {
                // The first key only has to be non-negative, and each later one must be strictly
                // after its neighbour: times 0, 0.5, 0.5 fail at the third key.
                if (keys[k].time >= 0.0f && (k == 0 || keys[k].time > keys[k - 1].time)) continue;
                auto atKeys = ctx.at("keys");
                auto atKey = ctx.at(k);
                auto at = ctx.at("time");
                ctx.fail(keys[k].time < 0.0f ? "a key's time cannot be negative"
                                             : "keys must come in increasing time order");
            }
        }
        for (std::size_t e = 0; e < s.events.size(); ++e) {
            const float t = s.events[e].time;
            // A length of 0 is worked out from the last key or event, so then no event can lie
            // past the end and only the sign is tested.
            if (t >= 0.0f && (s.length == 0.0f || t <= s.length)) continue;
            auto atEvents = ctx.at("events");
            auto atEvent = ctx.at(e);
            auto at = ctx.at("time");
            ctx.fail(t < 0.0f ? "an event's time cannot be negative"
                              : "an event after the end of its state (length " + seconds(s.length) + " s)");
        }
    }
}

// Looks the method up in the field table of each component's registered type, without calling
// anything. A component whose type the registry does not know is passed over.
bool hasMethod(const SceneObject& object, std::string_view method, const ComponentRegistry& registry) {
    for (const auto& c : object.components()) {
        const ComponentType* type = registry.typeOf(*c);
        if (type != nullptr && type->fields->findMethod(method) != nullptr) return true;
    }
    return false;
}

/// Reference errors: what the states name on and below the animator's object.
void checkReferences(const Animator& animator, ReadContext& ctx) {
    const SceneObject& object = animator.object();
    const ComponentRegistry& registry = ctx.lookup()->registry();
    const auto& states = animator.states.list;
    for (std::size_t i = 0; i < states.size(); ++i) {
        auto atState = ctx.at(i);
        const AnimatorState& s = states[i];
        for (std::size_t c = 0; c < s.curves.size(); ++c) {
            const std::string& path = s.curves[c].path;
            if (object.findChild(path) != nullptr) continue;
            auto atCurves = ctx.at("curves");
            auto atCurve = ctx.at(c);
            auto at = ctx.at("path");
            ctx.failReference("no object \"" + path + "\" below \"" + object.name() + "\"");
        }
        for (std::size_t e = 0; e < s.events.size(); ++e) {
            const std::string& method = s.events[e].method;
            if (hasMethod(object, method, registry)) continue;
            auto atEvents = ctx.at("events");
            auto atEvent = ctx.at(e);
            auto at = ctx.at("method");
            ctx.failReference("no component on \"" + object.name() + "\" has a method \"" + method + "\"");
        }
    }
    if (!animator.defaultState.empty() && animator.findState(animator.defaultState) == nullptr) {
        // The pointer names the sibling field, where the bad value is written.
        const std::string pointer = ctx.pointer();
        // Swaps the last segment of the pointer, so one ending in "/states" ends in
        // "/defaultState" for this error. The old pointer is put back afterwards for the caller.
        ctx.setPointer(pointer.substr(0, pointer.rfind('/')) + "/defaultState");
        ctx.failReference("no state named \"" + animator.defaultState + "\"");
        ctx.setPointer(pointer);
    }
}

}  // namespace

void ValueCodec<AnimatorStates>::read(const nlohmann::json& j, AnimatorStates& out, ReadContext& ctx) {
    // Only errors added by this read count, so mistakes elsewhere in the scene do not suppress the
    // value checks here.
    const std::size_t before = ctx.errorCount();
    ValueCodec<std::vector<AnimatorState>>::read(j, out.list, ctx);
    // Events run in list order within a pass, so the list is kept in time order.
    for (AnimatorState& s : out.list)
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (ctx.pass() == ReadContext::Pass::Values) {
        // The value checks run only on a list that was read without errors, so they do not pile
        // further messages on half-read states.
        if (ctx.errorCount() == before) checkValues(out.list, ctx);
        return;
    }
    // Reference checks need the animator's object and a lookup for the registry, so a
    // free-standing value skips them.
    if (out.owner != nullptr && ctx.lookup() != nullptr) checkReferences(*out.owner, ctx);
}

// ---- Playing ------------------------------------------------------------------------------------

void Animator::created() {
    if (!defaultState.empty()) play(defaultState);
}

void Animator::everyFrame() {
    if (current() == nullptr) return;
    // play has already set the first pose in this frame, and advancing now would skip past it.
    if (playFrame_ == world().frameCount()) return;
    advance(world().clock().delta);
}

void Animator::play(std::string_view state) {
    const AnimatorState* s = findState(state);
    if (s == nullptr) {
        if (std::find(unknownStatesReported_.begin(), unknownStatesReported_.end(), state) ==
            unknownStatesReported_.end()) {
            unknownStatesReported_.emplace_back(state);
            log::line("Animator on \"" + object().path() + "\": no state \"" + std::string(state) + "\"");
        }
        return;
    }
    // An index is kept rather than the pointer, so current can test it against the list's size
    // each time. The subtraction holds because findState returns an element of this same list.
    current_ = static_cast<int>(s - states.list.data());
    // The length is fixed here for the whole play; keys or events changed later do not alter it
    // until the state is played again.
    length_ = s->lengthTicks();
    time_ = 0;
    freshPass_ = true;
    ++plays_;
    // Outside a frame no pose frame has to be held, so -1 lets the next everyFrame advance.
    playFrame_ = world().inFrame() ? world().frameCount() : -1;
    // A disabled or inactive animator still takes the new state and clock, but its transforms stay
    // as they are until it advances again.
    if (isActiveAndEnabled()) applyPose();
}

std::string_view Animator::currentState() const {
    const AnimatorState* s = current();
    return s != nullptr ? std::string_view(s->name) : std::string_view();
}

float Animator::normalizedTime() const {
    const AnimatorState* s = current();
    if (s == nullptr) return 0.0f;
    // A state without length counts as finished, which also avoids dividing by zero.
    if (length_ <= 0) return 1.0f;
    return static_cast<float>(static_cast<double>(time_) / static_cast<double>(length_));
}

const AnimatorState* Animator::findState(std::string_view name) const {
    for (const AnimatorState& s : states.list)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimatorState* Animator::current() const {
    if (current_ < 0 || static_cast<std::size_t>(current_) >= states.list.size()) return nullptr;
    return &states.list[static_cast<std::size_t>(current_)];
}

void Animator::advance(Ticks dt) {
    // Needs a valid current_, which everyFrame has tested through current.
    AnimatorState& state = states.list[static_cast<std::size_t>(current_)];
    const Ticks from = time_;
    // With length 100, time 90 and a step of 20, a looping state goes on to 110 while one that
    // does not loop stops at 100. The looping clock is never wrapped here; applyPose takes the
    // remainder.
    const Ticks to = state.loop ? from + dt : std::min(from + dt, length_);
    // Later advances leave out their starting tick, because the previous one already fired the
    // events on it.
    const bool includeFrom = std::exchange(freshPass_, false);
    const std::uint32_t plays = plays_;
    const bool finished = forEachCrossing(state.events, length_, state.loop, from, to, includeFrom,
                                          [&](std::size_t index, Ticks at) {
                                              // The clock is set before the call, so the method
                                              // reads the event's own moment from stateTicks, and
                                              // a stop leaves the clock there.
                                              time_ = at;
                                              return fire(state.events[index]);
                                          });
    // A restart has set its own pose; a stop keeps the pose of the event's moment.
    if (plays_ != plays) return;
    if (finished) time_ = to;
    applyPose();
}

bool Animator::fire(AnimationEvent& event) {
    const std::uint32_t plays = plays_;
    const int called = world().registry().invoke(object(), event.method);
    if (called == 0 && !event.missingReported) {
        event.missingReported = true;
        log::line("Animator on \"" + object().path() + "\": no component has a method \"" + event.method +
                  "\" for an event of state \"" + std::string(currentState()) + "\"");
    }
    // A play during the call changes the counter even when it restarts the same state, which
    // comparing state indices would miss.
    return plays_ == plays && isActiveAndEnabled();
}

void Animator::applyPose() {
    AnimatorState& state = states.list[static_cast<std::size_t>(current_)];
    // A looping clock of 250 over a length of 100 gives 50, and one of exactly 200 gives 0, the
    // start of the next pass. The length test keeps the remainder from dividing by zero.
    const Ticks local = state.loop && length_ > 0 ? time_ % length_ : std::min(time_, length_);
    const float t = static_cast<float>(secondsFromTicks(local));
    if (boundState_ != current_ || boundStructure_ != object().structureRevision() ||
        bound_.size() != state.curves.size())
        bindCurves(state);
    for (std::size_t i = 0; i < state.curves.size(); ++i) {
        AnimationCurve& curve = state.curves[i];
        BoundCurve& bound = bound_[i];
        // Code may have given the state other curves since they were bound.
        if (bound.path != curve.path) bindCurves(state);
        // Read only after the possible rebinding above. That call resizes bound_ to the size it
        // already has, so the reference bound remains valid and sees the new target.
        Transform* target = bound.target;
        if (target == nullptr) continue;
        switch (curve.property) {
            case AnimatedProperty::LocalPosition:
                target->setLocalPosition(sampleLinear(curve.keys, t));
                break;
            case AnimatedProperty::LocalRotation:
                target->setLocalRotation(sampleRotation(curve.keys, t, bound.rotation));
                break;
            case AnimatedProperty::LocalScale:
                target->setLocalScale(sampleLinear(curve.keys, t));
                break;
        }
    }
}

void Animator::bindCurves(AnimatorState& state) {
    bound_.resize(state.curves.size());
    for (std::size_t i = 0; i < state.curves.size(); ++i) {
        AnimationCurve& curve = state.curves[i];
        BoundCurve& bound = bound_[i];
        // A slot keeps its rotation memo while its path is unchanged, even across states, since
        // the memo compares key values before reusing a rotation.
        if (bound.path != curve.path) {
            bound.path = curve.path;
            bound.rotation = RotationKeysMemo{};
        }
        SceneObject* target = object().findChild(curve.path);
        // The flag lives on the curve, so repeated bindings log a missing path once.
        if (target == nullptr && !curve.missingReported) {
            curve.missingReported = true;
            log::line("Animator on \"" + object().path() + "\": no object \"" + curve.path + "\" to animate");
        }
        // A curve without a target is skipped when posing, and is looked up again at the next
        // binding.
        bound.target = target != nullptr ? &target->transform() : nullptr;
    }
    // Records what this binding was made for; applyPose compares both values to decide whether it
    // still holds.
    boundState_ = current_;
    boundStructure_ = object().structureRevision();
}

}  // namespace ys
