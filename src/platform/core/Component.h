#pragma once

namespace ys {

class Collider;
class SceneCheck;
class SceneObject;
class Transform;
class World;

/// A part of a scene object with hooks of its own. The engine calls the hooks at their moments of the
/// frame (doc/frame_order.md); each hook runs only while the object is active in the hierarchy,
/// and all but `created` and `destroyed` only while the component is enabled.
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
    /// Enabled, on an object active in the hierarchy and not being destroyed.
    [[nodiscard]] bool isActiveAndEnabled() const;

    // Hooks, named for their moment.
    /// When the object first becomes active in a loaded scene, or on instantiation.
    virtual void created() {}
    /// Once, in the first frame in which the component is enabled and its object active.
    virtual void beforeFirstFrame() {}
    virtual void everyFrame() {}
    /// After every component's everyFrame, sequences and tweens of the frame.
    virtual void afterFrame() {}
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
    friend class SceneGraph;
    friend class SceneObject;
    friend class World;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool createdCalled_ = false;
    bool startCalled_ = false;
};

}  // namespace ys
