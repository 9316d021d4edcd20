#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/anim/AnimComponents.h"
#include "platform/anim/Animator.h"
#include "platform/fx/FxComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/world/World.h"

namespace ys::test {

/// Stands in for a gun model: the method its strike animation's event calls.
struct StrikeListener : Component {
    int calls = 0;
    std::vector<std::int64_t> frames;

    static void describe(Fields<StrikeListener>& f) {
        f.field("calls", &StrikeListener::calls)
            .method("animatonPlayingBool", &StrikeListener::animatonPlayingBool);
    }
    void animatonPlayingBool() {
        ++calls;
        frames.push_back(world().frameCount());
    }
};

/// The types the animation fixtures name: the engine's animation and effects, and a listener.
inline void registerAnimTestComponents(ComponentRegistry& registry) {
    registerAnimComponents(registry);
    registerFxComponents(registry);
    registry.add<StrikeListener>("StrikeListener");
}

inline Keyframe key(float time, Vec3 value) {
    return Keyframe{time, value};
}

/// A state moving "Barrel" from z 0 to z `length` (one unit a second) with one event.
inline AnimatorState slide(std::string name, float length, float eventTime, bool loop = false) {
    AnimatorState s;
    s.name = std::move(name);
    s.loop = loop;
    s.length = length;
    AnimationCurve curve;
    curve.path = "Barrel";
    curve.property = AnimatedProperty::LocalPosition;
    curve.keys = {key(0.0f, Vec3(0.0f)), key(length, Vec3(0.0f, 0.0f, length))};
    s.curves.push_back(curve);
    AnimationEvent event;
    event.time = eventTime;
    event.method = "animatonPlayingBool";
    s.events.push_back(event);
    return s;
}

/// A gun object with a "Barrel" child, a listener and an animator, live in `world`.
struct Gun {
    explicit Gun(World& world, std::vector<AnimatorState> states) {
        registerAnimTestComponents(world.registry());
        object = &world.createObject("Gun");
        barrel = &world.createObject("Barrel", object);
        listener = &object->addComponent<StrikeListener>();
        animator = &object->addComponent<Animator>();
        animator->states.list = std::move(states);
    }
    SceneObject* object;
    SceneObject* barrel;
    StrikeListener* listener;
    Animator* animator;

    [[nodiscard]] float barrelZ() const { return barrel->transform().localPosition().z; }
};

}  // namespace ys::test
