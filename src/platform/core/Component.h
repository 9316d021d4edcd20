#pragma once

#include <cstdint>

namespace ys {

class Collider;
class HookLists;
class SceneCheck;
class SceneObject;
class Transform;
class World;

/// A part of a scene object with hooks of its own. The engine calls the hooks at their moments of the
/// frame (doc/frame_order.md); each hook runs only while the object is active in the hierarchy,
/// and all but `created` and `destroyed` only while the component is enabled.
///
/// A class that leaves `everyFrame` or `afterFrame` out costs the frame nothing: the default
/// body tells the engine on its first call, and the component is not called for that hook
/// again. So an override never calls these defaults.
class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    [[nodiscard]] SceneObject& object() const { return *object_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] World& world() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    /// Enabled, on an object active in the hierarchy and not being destroyed. Read every frame
    /// for every component, so it is inline, with SceneObject.
    [[nodiscard]] inline bool isActiveAndEnabled() const;

    // Hooks, named for their moment.
    /// When the object first becomes active in a loaded scene, or on instantiation.
    virtual void created() {}
    /// Once, in the first frame in which the component is enabled and its object active.
    virtual void beforeFirstFrame() {}
    virtual void everyFrame() { hasEveryFrame_ = false; }
    /// After every component's everyFrame, sequences and tweens of the frame.
    virtual void afterFrame() { hasAfterFrame_ = false; }
    /// A collider started to overlap one of this object's colliders, one of them a trigger.
    virtual void triggerEnter(Collider& /*other*/) {}
    virtual void appPaused(bool /*paused*/) {}
    virtual void appQuit() {}
    /// When the object is destroyed, if `created` ran.
    virtual void destroyed() {}

    /// For `yearshot check`: reports what this component needs of the whole scene that none of
    /// its fields can show on its own. Runs on a built scene that is not live.
    virtual void checkScene(const SceneCheck& /*check*/) const {}

  private:
    friend class HookLists;
    friend class SceneGraph;
    friend class SceneObject;
    friend class World;

    SceneObject* object_ = nullptr;
    /// Place in hierarchy order when the hook lists were last gathered; keeps them sorted.
    std::uint32_t hierarchyOrder_ = 0;
    bool enabled_ = true;
    bool createdCalled_ = false;
    bool startCalled_ = false;
    /// Until the default body says otherwise.
    bool hasEveryFrame_ = true;
    bool hasAfterFrame_ = true;
};

}  // namespace ys
