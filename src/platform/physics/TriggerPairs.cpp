/*
 * Turns the overlaps of one step into trigger enters by comparing them with those of the step
 * before. collectContacts must come first, as it empties the current list; further pairs may then
 * come through add, and deliverEnters closes the step by sorting the list, taking the difference
 * and running the callbacks. A callback may lead to end, so the lists are kept in a state that
 * allows changes during delivery.
 */
#include "platform/physics/TriggerPairs.h"

#include <algorithm>
#include <iterator>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerTable.h"
#include "platform/physics/PhysicsActor.h"

namespace ys {

TriggerPairs::TriggerPairs(const LayerTable& layers) : layers_(&layers) {
    previous_.reserve(256);
    current_.reserve(256);
    enters_.reserve(64);
}

void TriggerPairs::add(Collider& a, Collider& b) {
    if (&a == &b) return;
    // Smaller id first, in the high half of the key, so both orders give one key: ids 7 and 3 make
    // (3 << 32) | 7 either way.
    Collider* first = a.id_ < b.id_ ? &a : &b;
    Collider* second = a.id_ < b.id_ ? &b : &a;
    current_.push_back(Pair{(static_cast<std::uint64_t>(first->id_) << 32) | second->id_, first, second});
}

void TriggerPairs::collectContacts(btDispatcher& dispatcher) {
    current_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        const PhysicsActor* a = PhysicsActor::of(manifold->getBody0());
        const PhysicsActor* b = PhysicsActor::of(manifold->getBody1());
        if (a == nullptr || b == nullptr || !(a->hasTrigger || b->hasTrigger)) continue;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Bullet keeps points a little apart too; only touching counts.
            if (point.getDistance() > 0.0f) continue;
            Collider* ca = a->childAt(point.m_index0);
            Collider* cb = b->childAt(point.m_index1);
            if (ca == nullptr || cb == nullptr || !(ca->isTrigger() || cb->isTrigger())) continue;
            if (!ca->isActiveAndEnabled() || !cb->isActiveAndEnabled()) continue;
            if (!layers_->meets(ca->object().layer(), cb->object().layer())) continue;
            add(*ca, *cb);
        }
    }
}

void TriggerPairs::end(const Collider& collider) {
    previous_.erase(
        std::remove_if(previous_.begin(), previous_.end(),
                       [&collider](const Pair& p) { return p.a == &collider || p.b == &collider; }),
        previous_.end());
    // Blanked rather than erased: deliverEnters may be walking this list by index.
    for (Pair& p : enters_) {
        if (p.a == &collider || p.b == &collider) p.a = p.b = nullptr;
    }
}

void TriggerPairs::deliverEnters() {
    // Contacts and sweeps may both have found a pair, in any order.
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    enters_.clear();
    // previous_ is still sorted from its own step, as set_difference needs. With previous {A, B}
    // and current {B, C} only C enters; A just drops out.
    std::set_difference(current_.begin(), current_.end(), previous_.begin(), previous_.end(),
                        std::back_inserter(enters_));
    // Swapped before the callbacks run, so an end called during one removes the pair from the list
    // the next step compares with.
    previous_.swap(current_);
    delivering_ = true;
    // Callbacks may disable colliders, deactivate or destroy objects, add bodies: each delivery
    // looks again at what is left.
    for (std::size_t i = 0; i < enters_.size(); ++i) {
        const auto stillMeet = [this, i] {
            const Pair& p = enters_[i];
            return p.a != nullptr && p.b != nullptr && p.a->isActiveAndEnabled() && p.b->isActiveAndEnabled();
        };
        if (!stillMeet()) continue;
        deliver(i, enters_[i].a->object(), *enters_[i].b);
        // Telling the first side may have ended the pair; then the second hears nothing and the
        // enter is not counted.
        if (!stillMeet()) continue;
        deliver(i, enters_[i].b->object(), *enters_[i].a);
        ++entersDelivered_;
    }
    delivering_ = false;
}

void TriggerPairs::deliver(std::size_t enter, SceneObject& object, Collider& other) {
    // Indexed, with the size read anew each time, because a callback may add or remove components.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component& component = *object.components()[i];
        if (component.isActiveAndEnabled()) component.triggerEnter(other);
        // An immediate destroy (a scene cleared from a callback) took the other collider away.
        if (enters_[enter].a == nullptr) return;
    }
}

}  // namespace ys
