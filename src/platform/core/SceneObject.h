#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeSlot.h"

namespace ys {

class SceneGraph;
class World;

/// Whether look-ups see objects that are inactive in the hierarchy.
enum class Inactive { Skip, Include };

/// A node of the scene graph: name, tag, layer, active flag, ordered children and components.
/// Objects are created and owned by their scene graph (roots) or by their parent (children).
class SceneObject {
  public:
    SceneObject(SceneGraph& graph, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    /// The World this object lives in; only for objects of a World's own graph.
    [[nodiscard]] World& world() const;
    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    /// Unique for the life of its graph; never reused.
    [[nodiscard]] std::uint64_t id() const { return id_; }

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string name);
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// 0..31; other values are clamped.
    [[nodiscard]] int layer() const { return layer_; }
    void setLayer(int layer);

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    /// This object and all its ancestors are active. Kept as the flags change, since the frame
    /// asks it of every component.
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Deactivating ends the sequences of every component below; activating runs `created`
    /// for components that never had it.
    void setActive(bool active);
    /// Destroy was asked for; the object goes at the end of the frame.
    [[nodiscard]] bool isBeingDestroyed() const { return destroyPending_; }
    /// Part of a running scene; hooks never run on objects of a scene still being built.
    [[nodiscard]] bool isLive() const { return live_; }
    [[nodiscard]] bool keptAcrossLoads() const { return kept_; }

    [[nodiscard]] SceneObject* parent() const { return parent_; }
    /// Moves this object under `parent` (null: to the scene root), appended as the last child.
    /// With `keepWorld` the world position, rotation and scale stay where they are.
    void setParent(SceneObject* parent, bool keepWorld = true);
    /// Appends a detached object (SceneGraph::newDetachedObject) as the last child; it becomes live
    /// with this object.
    SceneObject& adoptChild(std::unique_ptr<SceneObject> child);
    [[nodiscard]] std::size_t childCount() const { return children_.size(); }
    [[nodiscard]] SceneObject& child(std::size_t index) const { return *children_.at(index); }
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    /// Position among its siblings (or among the scene's roots).
    [[nodiscard]] std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    /// Descendant by "/"-separated path of names ("Canvas/Start/Label"), any active state.
    [[nodiscard]] SceneObject* findChild(std::string_view path) const;
    /// Changes whenever what findChild would answer below this object may have changed: an object
    /// at or below it was renamed, or objects were added below it, moved in or out, reordered or
    /// freed. Unique across the graph, so whoever keeps look-ups below an object compares this.
    [[nodiscard]] std::uint64_t structureRevision() const { return structureRevision_; }
    /// Path of names from the scene root, for messages.
    [[nodiscard]] std::string path() const;
    /// Visits this object and every descendant in hierarchy order (depth first, child order).
    template <class F>
    void forEachInHierarchy(F&& visit, Inactive inactive = Inactive::Include);

    /// Adds a component. On a live object active in the hierarchy its `created` runs at once.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> component);
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// First component of type T on this object. The answer, none included, is remembered for
    /// the few types last asked about until a component is added: layouts and game code ask the
    /// same objects for the same types every frame.
    template <class T>
    [[nodiscard]] T* getComponent() const {
        const std::uint32_t slot = TypeSlot::of<T>();
        for (const Found& f : found_)
            if (f.slot == slot) return static_cast<T*>(f.component);
        T* found = nullptr;
        for (const auto& c : components_) {
            if ((found = dynamic_cast<T*>(c.get())) != nullptr) break;
        }
        remember(slot, const_cast<void*>(static_cast<const void*>(found)));
        return found;
    }
    /// First component of type T on this object or a descendant, in hierarchy order.
    template <class T>
    [[nodiscard]] T* getComponentInChildren(Inactive inactive = Inactive::Skip) const;
    /// Every component of type T on this object and its descendants, in hierarchy order.
    template <class T>
    [[nodiscard]] std::vector<T*> getComponentsInChildren(Inactive inactive = Inactive::Skip) const;
    /// First component of type T on this object or an ancestor, nearest first.
    template <class T>
    [[nodiscard]] T* getComponentInParent(Inactive inactive = Inactive::Skip) const;

  private:
    friend class HookLists;
    friend class SceneGraph;
    friend class World;

    void runCreatedHooks();
    /// Gives this object and every ancestor a new structure revision.
    void structureChanged();
    void remember(std::uint32_t slot, void* component) const {
        found_[nextFound_] = {slot, component};
        nextFound_ = static_cast<std::uint8_t>((nextFound_ + 1) % kRemembered);
    }
    /// Sets the cached active-in-hierarchy flag from the parent's and passes a change down.
    void refreshActiveInHierarchy();

    SceneGraph* graph_;
    std::uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    /// Set once the object is part of a running scene (after a load finished, or on creation at
    /// run time); hooks never run on objects of a scene still being built.
    bool live_ = false;
    bool destroyPending_ = false;
    bool kept_ = false;
    SceneObject* parent_ = nullptr;
    std::uint64_t structureRevision_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    /// getComponent's answers (the component as the asked type, or null) by TypeSlot.
    struct Found {
        std::uint32_t slot = kNoSlot;
        void* component = nullptr;
    };
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    static constexpr std::uint8_t kRemembered = 4;
    mutable Found found_[kRemembered];
    mutable std::uint8_t nextFound_ = 0;
};

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy() && !object_->isBeingDestroyed();
}

template <class F>
void SceneObject::forEachInHierarchy(F&& visit, Inactive inactive) {
    if (inactive == Inactive::Skip && !activeSelf_) return;
    visit(*this);
    // Index loop: a visitor may append children; they are visited too.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->forEachInHierarchy(visit, inactive);
}

template <class T>
T* SceneObject::getComponentInChildren(Inactive inactive) const {
    if (inactive == Inactive::Skip && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (const auto& c : children_) {
        if (inactive == Inactive::Skip && !c->activeSelf()) continue;
        if (T* t = c->getComponentInChildren<T>(inactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(Inactive inactive) const {
    std::vector<T*> found;
    if (inactive == Inactive::Skip && !activeInHierarchy()) return found;
    const_cast<SceneObject*>(this)->forEachInHierarchy(
        [&](SceneObject& o) {
            for (const auto& c : o.components_)
                if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        },
        inactive);
    return found;
}

template <class T>
T* SceneObject::getComponentInParent(Inactive inactive) const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (inactive == Inactive::Skip && !o->activeInHierarchy()) continue;
        if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
}

}  // namespace ys
