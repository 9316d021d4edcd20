#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/HookLists.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeSlot.h"

namespace ys {

class World;

/// The objects of a running game: the scene roots with their children, creation, deferred
/// destruction, keeping across scene loads and look-ups. The World is one; it hears through
/// the protected hooks when objects stop being active or go, so it can end what they own.
class SceneGraph {
  public:
    /// `world` is what objects answer for SceneObject::world(); null for a graph of its own.
    explicit SceneGraph(World* world = nullptr) : world_(world) {}
    virtual ~SceneGraph();
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    [[nodiscard]] World* world() const { return world_; }

    /// A new live object (its components' `created` run as they are added), at the scene root
    /// or as the last child of `parent`.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// An object outside the scene and not live: scene building assembles a hierarchy of these,
    /// then hands it over with addRoot or SceneObject::adoptChild.
    std::unique_ptr<SceneObject> newDetachedObject(std::string name);
    /// Appends a built hierarchy to the scene roots; with `bringToLife` it goes live at once.
    SceneObject& addRoot(std::unique_ptr<SceneObject> root, bool bringToLife = true);
    /// Makes a built hierarchy live: `created` runs for the components of active objects, in
    /// hierarchy order, after every object of it exists with its fields set.
    void bringToLife(SceneObject& root);

    /// Destroys an object and its children at the end of the frame. Its sequences end now and
    /// its components get no further hooks but `destroyed`.
    void destroy(SceneObject& object);
    /// The object and its children survive scene loads (the object becomes a root if needed).
    void keepAcrossLoads(SceneObject& object);
    /// Destroys every root not kept across loads, now (hooks `destroyed` run), or at the end of
    /// the frame when called from a component's hook. For scene loading.
    void destroySceneObjects();
    /// Frees the objects whose destruction was asked for; `destroyed` hooks may ask for more.
    void runDestroys();

    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    /// First active object with this name, in hierarchy order; a name with "/" is a path from a root.
    [[nodiscard]] SceneObject* find(std::string_view name) const;
    [[nodiscard]] SceneObject* findWithTag(std::string_view tag) const;
    [[nodiscard]] std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    /// First component of type T anywhere in the scene, in hierarchy order.
    template <class T>
    [[nodiscard]] T* findComponent(Inactive inactive = Inactive::Skip) const {
        for (const auto& root : roots_)
            if (T* t = root->getComponentInChildren<T>(inactive)) return t;
        return nullptr;
    }
    /// Every component of type T in the scene, whatever its state, in hierarchy order: for
    /// look-ups made every frame, which then check what they need inline. Gathered again only
    /// after the hierarchy changed; valid until the next change.
    template <class T>
    [[nodiscard]] const std::vector<Component*>& componentsOfType() const;
    template <class F>
    void forEachObject(F&& visit, Inactive inactive = Inactive::Include) const {
        for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->forEachInHierarchy(visit, inactive);
    }

  protected:
    /// An object (and with it every descendant) stopped being active in the hierarchy.
    virtual void objectDeactivated(SceneObject& /*object*/) {}
    /// Destruction of an object (and its subtree) was asked for; it goes later.
    virtual void destroyRequested(SceneObject& /*object*/) {}
    /// An object is about to be freed, after every `destroyed` hook of its subtree ran.
    virtual void objectFreed(SceneObject& /*object*/) {}
    /// Component hooks of the current frame are still to run, so frees must wait for its end.
    [[nodiscard]] virtual bool hooksPending() const { return false; }

    /// Frees every object, kept or not: for the owner's destructor, while its hooks still work.
    void destroyAll();

    /// Who gets the frame's hooks; brought up to date before they run.
    [[nodiscard]] HookLists& hookLists() { return hookLists_; }

  private:
    friend class SceneObject;

    void freeObject(std::unique_ptr<SceneObject>& owner);
    std::vector<std::unique_ptr<SceneObject>>& siblingsOf(const SceneObject& object);
    std::uint64_t nextObjectId() { return nextObjectId_++; }
    std::uint64_t nextStructureRevision() { return ++structureRevisions_; }
    /// Objects were moved, reordered, brought to life or freed with `subtree`: what is gathered
    /// in hierarchy order must be gathered again, but for the types with nothing in it.
    void hierarchyChanged(const SceneObject& subtree);
    /// The same for a component added to an object.
    void componentAdded(const Component& component);

    struct TypeIndex {
        std::uint64_t version = 0;
        bool (*matches)(const Component&) = nullptr;
        std::vector<Component*> found;
    };
    /// Moves the lists of the types `unaffected` clears to the new hierarchy version.
    template <class Unaffected>
    void advanceVersion(Unaffected&& unaffected);

    World* world_;
    std::uint64_t nextObjectId_ = 1;
    std::uint64_t hierarchyVersion_ = 1;
    std::uint64_t structureRevisions_ = 0;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<SceneObject*> pendingDestroy_;
    HookLists hookLists_;
    /// By TypeSlot; each index stays where it is, since callers hold on to its list.
    mutable std::vector<std::unique_ptr<TypeIndex>> typeIndexes_;
};

template <class T>
const std::vector<Component*>& SceneGraph::componentsOfType() const {
    const std::uint32_t slot = TypeSlot::of<T>();
    if (slot >= typeIndexes_.size()) typeIndexes_.resize(slot + 1);
    if (typeIndexes_[slot] == nullptr) {
        typeIndexes_[slot] = std::make_unique<TypeIndex>();
        typeIndexes_[slot]->matches = [](const Component& c) {
            return dynamic_cast<const T*>(&c) != nullptr;
        };
    }
    TypeIndex& index = *typeIndexes_[slot];
    if (index.version != hierarchyVersion_) {
        index.version = hierarchyVersion_;
        index.found.clear();
        forEachObject([&index](SceneObject& o) {
            for (const auto& c : o.components())
                if (dynamic_cast<T*>(c.get()) != nullptr) index.found.push_back(c.get());
        });
    }
    return index.found;
}

}  // namespace ys
