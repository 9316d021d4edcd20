/*
 * Links objects into the tree and keeps what each one caches about its place there in step. The
 * active flag is pushed down to descendants, while a new structure revision is passed up to
 * ancestors. setParent and adoptChild relink the object and refresh these values, then report to
 * the graph, and run `created` hooks last so that the hooks see the finished state. The list an
 * object sits in, its parent's children or the graph's roots, is also what owns it.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/SceneGraph.h"

namespace ys {

SceneObject::SceneObject(SceneGraph& graph, std::string name)
    : graph_(&graph), id_(graph.nextObjectId()), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

World& SceneObject::world() const {
    return *graph_->world();
}

void SceneObject::setName(std::string name) {
    name_ = std::move(name);
    structureChanged();
}

void SceneObject::structureChanged() {
    // One number is shared by the whole chain: if the graph hands out 12, this object and its
    // ancestors all hold 12, while its siblings keep theirs.
    const std::uint64_t revision = graph_->nextStructureRevision();
    for (SceneObject* o = this; o != nullptr; o = o->parent_) o->structureRevision_ = revision;
}

void SceneObject::setLayer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

void SceneObject::refreshActiveInHierarchy() {
    const bool active = activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy_);
    // Below an unchanged flag every flag is already right.
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    for (const auto& child : children_) child->refreshActiveInHierarchy();
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    const bool wasActive = activeInHierarchy_;
    activeSelf_ = active;
    refreshActiveInHierarchy();
    // Below an inactive parent only the object's own flag changes, so no hooks run. An object that
    // is not live gets its `created` hooks later, through bringToLife.
    if (!live_ || wasActive == activeInHierarchy_) return;
    if (activeInHierarchy_) {
        graph_->hookLists_.activated(*this);
        runCreatedHooks();
    } else {
        graph_->hookLists_.deactivated(*this);
        graph_->objectDeactivated(*this);
    }
}

void SceneObject::runCreatedHooks() {
    // A `created` hook may deactivate or destroy objects further down; check each in turn.
    forEachInHierarchy(
        [](SceneObject& o) {
            if (!o.activeInHierarchy() || o.destroyPending_) return;
            for (std::size_t i = 0; i < o.components_.size(); ++i) {
                Component& c = *o.components_[i];
                if (c.createdCalled_) continue;
                // Set before the call, so that a hook which switches its object off and on again
                // is not run a second time.
                c.createdCalled_ = true;
                c.created();
            }
        },
        Inactive::Skip);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    for (const SceneObject* p = newParent; p != nullptr; p = p->parent_)
        if (p == this) return;  // would make a cycle

    // Read before the links change, because these world values depend on the old parent.
    const Vec3 worldPosition = transform_.position();
    const Quat worldRotation = transform_.rotation();
    const Vec3 worldScale = transform_.lossyScale();
    const bool wasActive = activeInHierarchy_;

    // Both the old and the new ancestors see a different set of objects below them.
    structureChanged();
    auto& from = graph_->siblingsOf(*this);
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    transform_.parentChanged();
    if (newParent != nullptr) {
        newParent->children_.push_back(std::move(self));
    } else {
        graph_->roots_.push_back(std::move(self));
    }
    refreshActiveInHierarchy();
    structureChanged();
    graph_->hierarchyChanged(*this);

    if (keepWorld) {
        transform_.setPosition(worldPosition);
        transform_.setRotation(worldRotation);
        // A world scale of 2 under a parent scale of 4 gives a local scale of 0.5. If any axis of
        // the parent's scale is zero, the division is skipped and the local scale stays as it was.
        const Vec3 parentScale = newParent != nullptr ? newParent->transform_.lossyScale() : Vec3(1.0f);
        transform_.setLocalScale(glm::all(glm::notEqual(parentScale, Vec3(0.0f))) ? worldScale / parentScale
                                                                                  : transform_.localScale());
    }
    const bool isActive = activeInHierarchy_;
    if (live_ && wasActive != isActive) {
        if (isActive) {
            runCreatedHooks();
        } else {
            graph_->objectDeactivated(*this);
        }
    }
}

SceneObject& SceneObject::adoptChild(std::unique_ptr<SceneObject> child) {
    SceneObject& ref = *child;
    ref.parent_ = this;
    ref.transform_.parentChanged();
    ref.refreshActiveInHierarchy();
    children_.push_back(std::move(child));
    ref.structureChanged();
    graph_->hierarchyChanged(ref);
    // If this object is not live yet, the child waits with it until bringToLife runs on a
    // hierarchy that contains both.
    if (live_) graph_->bringToLife(ref);
    return ref;
}

std::size_t SceneObject::siblingIndex() const {
    const auto& siblings = graph_->siblingsOf(*this);
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

void SceneObject::setSiblingIndex(std::size_t index) {
    auto& siblings = graph_->siblingsOf(*this);
    const std::size_t from = siblingIndex();
    // The index counts positions after the object is taken out: moving A to 2 in A, B, C, D gives
    // B, C, A, D. The clamp makes the largest value the end of the shortened list.
    index = std::min(index, siblings.size() - 1);
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    structureChanged();
    graph_->hierarchyChanged(*this);
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // "A//B" and "A/./B" therefore mean the same as "A/B"; an empty path yields this object
        // itself.
        if (name.empty() || name == ".") continue;
        const SceneObject* next = nullptr;
        // The first child with the name is final: if the rest of the path is missing below it, a
        // later sibling of the same name is not tried.
        for (const auto& c : current->children_) {
            if (c->name_ == name) {
                next = c.get();
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return const_cast<SceneObject*>(current);
}

std::string SceneObject::path() const {
    return parent_ != nullptr ? parent_->path() + "/" + name_ : name_;
}

Component& SceneObject::attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.object_ = this;
    components_.push_back(std::move(component));
    // Appending leaves every first match first; only a remembered "none" may now be this one.
    for (Found& f : found_)
        if (f.component == nullptr) f = Found{};
    // The graph is told before `created` runs, so a hook that asks componentsOfType for its own
    // type finds the new component in the list.
    graph_->componentAdded(ref);
    // When the object is not live or not active, createdCalled_ stays false, and runCreatedHooks
    // picks the component up once both hold.
    if (live_ && activeInHierarchy() && !destroyPending_) {
        ref.createdCalled_ = true;
        ref.created();
    }
    return ref;
}

}  // namespace ys
