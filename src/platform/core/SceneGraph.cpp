/*
 * Keeps the tree of scene objects: builds it, brings parts of it to life and frees them in
 * batches. Destruction takes two steps: destroy marks a subtree and queues its top object, and
 * runDestroys later hands queued objects to freeObject, which runs the `destroyed` hooks and
 * unlinks them. Changes to the components or their order raise a version number, so
 * componentsOfType gathers a list again only when it is out of date. Name and tag look-ups walk
 * the tree afresh on each call.
 */
#include "platform/core/SceneGraph.h"

#include <algorithm>

namespace ys {

// While this destructor runs, virtual calls reach only SceneGraph's own empty hooks. A derived
// graph that needs its overrides during teardown must call destroyAll from its own destructor.
SceneGraph::~SceneGraph() {
    destroyAll();
}

template <class Unaffected>
void SceneGraph::advanceVersion(Unaffected&& unaffected) {
    // Only a list that was current until now may be carried forward. Going from version 7 to 8, an
    // unaffected list at 7 becomes 8, while one still at 5 missed earlier changes and stays behind
    // to be gathered again.
    const std::uint64_t before = hierarchyVersion_++;
    hookLists_.markStale();
    // A pooled bullet moved to the scene root leaves the scene's cameras and canvases where they
    // were in hierarchy order; their lists need no gathering again.
    for (const auto& index : typeIndexes_)
        if (index != nullptr && index->version == before && unaffected(*index))
            index->version = hierarchyVersion_;
}

// Climbs the parent links to learn whether the subtree hangs from a root of this graph, so it has
// to be called while the subtree is linked: after an insertion, but before a removal.
void SceneGraph::hierarchyChanged(const SceneObject& subtree) {
    const SceneObject* top = &subtree;
    while (top->parent_ != nullptr) top = top->parent_;
    // A scene being built out of the graph changes nothing the graph lists.
    const bool inGraph =
        std::any_of(roots_.begin(), roots_.end(), [top](const auto& root) { return root.get() == top; });
    advanceVersion([&subtree, inGraph](const TypeIndex& index) {
        if (!inGraph) return true;
        bool found = false;
        const_cast<SceneObject&>(subtree).forEachInHierarchy([&](SceneObject& o) {
            for (const auto& c : o.components_) found = found || index.matches(*c);
        });
        return !found;
    });
}

void SceneGraph::componentAdded(const Component& component) {
    advanceVersion([&component](const TypeIndex& index) { return !index.matches(component); });
}

void SceneGraph::destroyAll() {
    pendingDestroy_.clear();
    for (auto& root : roots_) root->destroyPending_ = true;
    while (!roots_.empty()) freeObject(roots_.back());
}

SceneObject& SceneGraph::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    object->live_ = true;
    SceneObject& ref = *object;
    if (parent != nullptr) {
        ref.parent_ = parent;
        ref.transform_.parentChanged();
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(object));
        ref.live_ = parent->live_;
        ref.structureChanged();
    } else {
        roots_.push_back(std::move(object));
    }
    return ref;
}

std::unique_ptr<SceneObject> SceneGraph::newDetachedObject(std::string name) {
    return std::make_unique<SceneObject>(*this, std::move(name));
}

SceneObject& SceneGraph::addRoot(std::unique_ptr<SceneObject> root, bool bringToLifeNow) {
    SceneObject& ref = *root;
    ref.parent_ = nullptr;
    ref.transform_.parentChanged();
    ref.refreshActiveInHierarchy();
    roots_.push_back(std::move(root));
    hierarchyChanged(ref);
    if (bringToLifeNow) bringToLife(ref);
    return ref;
}

void SceneGraph::bringToLife(SceneObject& root) {
    // The whole subtree is marked before the first hook, so when a `created` hook adds a component
    // to another active object of it, that component's `created` runs at once.
    root.forEachInHierarchy([](SceneObject& o) { o.live_ = true; });
    hierarchyChanged(root);
    root.runCreatedHooks();
}

void SceneGraph::destroy(SceneObject& object) {
    // Marking covers the whole subtree, so a later request for an object below a marked one ends
    // here. The opposite order, child then parent, queues both and is sorted out in runDestroys.
    if (object.destroyPending_) return;
    destroyRequested(object);
    object.forEachInHierarchy([](SceneObject& o) { o.destroyPending_ = true; });
    pendingDestroy_.push_back(&object);
}

void SceneGraph::keepAcrossLoads(SceneObject& object) {
    if (object.parent_ != nullptr) object.setParent(nullptr, true);
    object.kept_ = true;
}

void SceneGraph::destroySceneObjects() {
    if (hooksPending()) {
        // Hooks of this frame are still to run on these components: free them at the end of it.
        for (const auto& root : roots_)
            if (!root->kept_) destroy(*root);
        return;
    }
    // The objects below roots that are not kept are freed further down, so their queue entries
    // must go first or runDestroys would follow dangling pointers. Entries under kept roots stay
    // queued.
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                         [](SceneObject* o) {
                                             SceneObject* root = o;
                                             while (root->parent_ != nullptr) root = root->parent_;
                                             return !root->kept_;
                                         }),
                          pendingDestroy_.end());
    for (auto& root : roots_) {
        if (root->kept_) continue;
        destroyRequested(*root);
        root->forEachInHierarchy([](SceneObject& o) { o.destroyPending_ = true; });
    }
    // Going backwards, erasing a root leaves the lower indexes in place; the size check covers
    // hooks that took further roots out of the list.
    for (std::size_t i = roots_.size(); i-- > 0;) {
        if (i < roots_.size() && !roots_[i]->kept_) freeObject(roots_[i]);
    }
}

std::vector<std::unique_ptr<SceneObject>>& SceneGraph::siblingsOf(const SceneObject& object) {
    return object.parent_ != nullptr ? object.parent_->children_ : roots_;
}

void SceneGraph::freeObject(std::unique_ptr<SceneObject>& owner) {
    // Hooks may grow the list that `owner` refers into and so move its storage; from here on the
    // object is tracked by its own address and looked up again before removal.
    SceneObject* object = owner.get();
    hierarchyChanged(*object);
    // `destroyed` hooks first, for the whole subtree, while every object still exists.
    object->forEachInHierarchy([](SceneObject& o) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.createdCalled_) c.destroyed();
        }
    });
    object->forEachInHierarchy([this](SceneObject& o) { objectFreed(o); });
    auto& siblings = siblingsOf(*object);
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [object](const auto& p) { return p.get() == object; });
    if (it == siblings.end()) return;
    if (object->parent_ != nullptr) object->parent_->structureChanged();
    std::unique_ptr<SceneObject> doomed = std::move(*it);
    siblings.erase(it);
    doomed.reset();
}

void SceneGraph::runDestroys() {
    // `destroyed` hooks may destroy more objects: work in batches until nothing is pending.
    while (!pendingDestroy_.empty()) {
        std::vector<SceneObject*> batch;
        batch.swap(pendingDestroy_);
        // An object below another pending one goes with it; freeing it twice would be fatal.
        for (SceneObject*& object : batch)
            if (object->parent_ != nullptr && object->parent_->destroyPending_) object = nullptr;
        // Skipping is settled for the whole batch first, because reading parent_ of an object
        // already freed with its parent would touch released memory. After destroy(child) and then
        // destroy(parent), the child's entry is null and the parent's entry frees both.
        for (SceneObject* object : batch) {
            if (object == nullptr) continue;
            auto& siblings = siblingsOf(*object);
            auto it = std::find_if(siblings.begin(), siblings.end(),
                                   [object](const auto& p) { return p.get() == object; });
            if (it != siblings.end()) freeObject(*it);
        }
    }
}

SceneObject* SceneGraph::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        // "UI/Panel/Label" looks in each root named UI for "Panel/Label". Roots may share a name,
        // so a miss or an inactive match moves on to the next root.
        const std::size_t slash = name.find('/');
        const std::string_view rootName = name.substr(0, slash);
        for (const auto& root : roots_) {
            if (root->name() != rootName) continue;
            SceneObject* found = root->findChild(name.substr(slash + 1));
            if (found != nullptr && found->activeInHierarchy()) return found;
        }
        return nullptr;
    }
    SceneObject* found = nullptr;
    // The walk has no early exit, so the null check in the visitor is what keeps the first match.
    forEachObject(
        [&](SceneObject& o) {
            if (found == nullptr && o.name() == name && !o.isBeingDestroyed()) found = &o;
        },
        Inactive::Skip);
    return found;
}

SceneObject* SceneGraph::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    forEachObject(
        [&](SceneObject& o) {
            if (found == nullptr && o.tag() == tag && !o.isBeingDestroyed()) found = &o;
        },
        Inactive::Skip);
    return found;
}

std::vector<SceneObject*> SceneGraph::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    forEachObject(
        [&](SceneObject& o) {
            if (o.tag() == tag && !o.isBeingDestroyed()) found.push_back(&o);
        },
        Inactive::Skip);
    return found;
}

}  // namespace ys
