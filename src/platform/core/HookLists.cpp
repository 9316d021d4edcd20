/*
 * Keeps one list per hook, sorted by the order number that refresh gives each component in a
 * single walk of the hierarchy. Later activations and deactivations use that number to edit the
 * lists by binary search. While the lists are stale such edits return at once, since the next
 * refresh gathers from the state it finds then.
 */
#include "platform/core/HookLists.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace ys {
namespace {

bool reachesFrame(const SceneObject& object) {
    return object.isLive() && object.activeInHierarchy() && !object.isBeingDestroyed();
}

// Gives the first entry whose order is not below the one asked for. Among orders 2, 5 and 9,
// asking for 6 gives the entry 9, and inserting before it keeps the list sorted.
std::vector<HookLists::Entry>::iterator findPlace(std::vector<HookLists::Entry>& list, std::uint32_t order) {
    return std::lower_bound(list.begin(), list.end(), order,
                            [](const HookLists::Entry& e, std::uint32_t o) { return e.order < o; });
}

void insert(std::vector<HookLists::Entry>& list, Component& component, std::uint32_t order) {
    const auto at = findPlace(list, order);
    // Already listed, so activating twice adds no second entry.
    if (at != list.end() && at->component == &component) return;
    list.insert(at, {order, &component});
}

void remove(std::vector<HookLists::Entry>& list, const Component& component, std::uint32_t order) {
    const auto at = findPlace(list, order);
    if (at != list.end() && at->component == &component) list.erase(at);
}

}  // namespace

void HookLists::markStale() {
    stale_ = true;
    for (auto& list : lists_) list.clear();
}

void HookLists::refresh(const std::vector<std::unique_ptr<SceneObject>>& roots) {
    if (!stale_) return;
    stale_ = false;
    for (auto& list : lists_) list.clear();
    // Every component gets its place, inactive ones too, so activating them later can insert.
    std::uint32_t order = 0;
    for (const auto& root : roots) {
        root->forEachInHierarchy([this, &order](SceneObject& o) {
            // With two components on a first object, one on an inactive second and one on a third,
            // the numbers are 1, 2, 3 and 4. Activating the second later puts 3 between 2 and 4
            // without renumbering.
            for (const auto& c : o.components_) c->hierarchyOrder_ = ++order;
            if (!reachesFrame(o)) return;
            for (const auto& c : o.components_) add(*c);
        });
    }
}

// The two frame flags start out true, so a component is listed until its default hook body has run
// and prune drops it.
void HookLists::add(Component& c) {
    if (!c.startCalled_) insert(lists_[Start], c, c.hierarchyOrder_);
    if (c.hasEveryFrame_) insert(lists_[EveryFrame], c, c.hierarchyOrder_);
    if (c.hasAfterFrame_) insert(lists_[AfterFrame], c, c.hierarchyOrder_);
}

bool HookLists::gatherActiveBelow(SceneObject& object) {
    scratch_.clear();
    bool fits = true;
    // Children inactive themselves were out of the lists before and stay out.
    auto visit = [this, &fits](auto& self, SceneObject& o) -> void {
        if (!fits) return;
        for (const auto& c : o.components_) scratch_.push_back(c.get());
        // Exactly 32 components still fit; the next one ends the walk, and the caller marks the
        // lists stale instead.
        if (scratch_.size() > kMostInPlace) {
            fits = false;
            return;
        }
        for (const auto& child : o.children_)
            if (child->activeSelf_) self(self, *child);
    };
    // The starting object's own active flag is not tested, so one walk serves both activating and
    // deactivating.
    visit(visit, object);
    return fits;
}

void HookLists::activated(SceneObject& object) {
    if (stale_) return;
    if (!gatherActiveBelow(object)) {
        markStale();
        return;
    }
    for (Component* c : scratch_)
        if (reachesFrame(*c->object_)) add(*c);
}

void HookLists::deactivated(SceneObject& object) {
    if (stale_) return;
    if (!gatherActiveBelow(object)) {
        markStale();
        return;
    }
    // A component may be missing from some lists, for instance Start after its first frame; remove
    // then does nothing.
    for (const Component* c : scratch_)
        for (auto& list : lists_) remove(list, *c, c->hierarchyOrder_);
}

void HookLists::prune(bool lostEveryFrame, bool lostAfterFrame) {
    if (stale_) return;
    std::erase_if(lists_[Start], [](const Entry& e) { return e.component->startCalled_; });
    if (lostEveryFrame)
        std::erase_if(lists_[EveryFrame], [](const Entry& e) { return !e.component->hasEveryFrame_; });
    if (lostAfterFrame)
        std::erase_if(lists_[AfterFrame], [](const Entry& e) { return !e.component->hasAfterFrame_; });
}

}  // namespace ys
