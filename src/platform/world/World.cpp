#include "platform/world/World.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"

namespace ys {

World::World(std::uint64_t seed)
    : random_(seed),
      store_(Store::openInMemory()),
      outbox_(std::make_unique<EventOutbox>(*store_)),
      remote_(std::make_unique<RemoteSettings>()),
      ownRegistry_(std::make_unique<ComponentRegistry>()),
      registry_(ownRegistry_.get()),
      scenes_(std::make_unique<SceneManager>(*this)) {
    frameComponents_.reserve(256);
}

World::~World() {
    // Components may reach sequences, tweens and services while they are destroyed, so the
    // objects go first, while everything else still exists.
    pendingDestroy_.clear();
    for (auto& root : roots_) root->destroyPending_ = true;
    while (!roots_.empty()) freeObject(roots_.back());
}

// ---- Scene graph -------------------------------------------------------------------------------

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    object->live_ = true;
    SceneObject& ref = *object;
    if (parent != nullptr) {
        ref.parent_ = parent;
        parent->children_.push_back(std::move(object));
        ref.live_ = parent->live_;
    } else {
        roots_.push_back(std::move(object));
    }
    return ref;
}

std::unique_ptr<SceneObject> World::newDetachedObject(std::string name) {
    return std::make_unique<SceneObject>(*this, std::move(name));
}

SceneObject& World::addRoot(std::unique_ptr<SceneObject> root, bool bringToLifeNow) {
    SceneObject& ref = *root;
    ref.parent_ = nullptr;
    roots_.push_back(std::move(root));
    if (bringToLifeNow) bringToLife(ref);
    return ref;
}

void World::bringToLife(SceneObject& root) {
    root.forEachInHierarchy([](SceneObject& o) { o.live_ = true; });
    root.runCreatedHooks();
}

void World::destroy(SceneObject& object) {
    if (object.destroyPending_) return;
    object.endSequencesBelow();
    object.forEachInHierarchy([](SceneObject& o) { o.destroyPending_ = true; });
    pendingDestroy_.push_back(&object);
}

void World::keepAcrossLoads(SceneObject& object) {
    if (object.parent_ != nullptr) object.setParent(nullptr, true);
    object.kept_ = true;
}

void World::destroySceneObjects() {
    if (!frameComponents_.empty()) {
        // Hooks of this frame are still to run on these components: free them at the end of it.
        for (const auto& root : roots_)
            if (!root->kept_) destroy(*root);
        return;
    }
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                         [](SceneObject* o) {
                                             SceneObject* root = o;
                                             while (root->parent_ != nullptr) root = root->parent_;
                                             return !root->kept_;
                                         }),
                          pendingDestroy_.end());
    for (auto& root : roots_) {
        if (root->kept_) continue;
        root->endSequencesBelow();
        root->forEachInHierarchy([](SceneObject& o) { o.destroyPending_ = true; });
    }
    for (std::size_t i = roots_.size(); i-- > 0;) {
        if (i < roots_.size() && !roots_[i]->kept_) freeObject(roots_[i]);
    }
}

std::vector<std::unique_ptr<SceneObject>>& World::siblingsOf(const SceneObject& object) {
    return object.parent_ != nullptr ? object.parent_->children_ : roots_;
}

void World::freeObject(std::unique_ptr<SceneObject>& owner) {
    SceneObject* object = owner.get();
    // `destroyed` hooks first, for the whole subtree, while every object still exists.
    object->forEachInHierarchy([](SceneObject& o) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.createdCalled_) c.destroyed();
        }
    });
    object->forEachInHierarchy([this](SceneObject& o) {
        for (const auto& c : o.components_) sequences_.stopOwnedBy(c.get());
        tweens_.onObjectDestroyed(o);
        forEachSystem([&o](System& s) { s.objectDestroyed(o); });
    });
    auto& siblings = siblingsOf(*object);
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [object](const auto& p) { return p.get() == object; });
    if (it == siblings.end()) return;
    std::unique_ptr<SceneObject> doomed = std::move(*it);
    siblings.erase(it);
    doomed.reset();
}

void World::runDestroys() {
    // `destroyed` hooks may destroy more objects: work in batches until nothing is pending.
    while (!pendingDestroy_.empty()) {
        std::vector<SceneObject*> batch;
        batch.swap(pendingDestroy_);
        // An object below another pending one goes with it; freeing it twice would be fatal.
        for (SceneObject*& object : batch)
            if (object->parent_ != nullptr && object->parent_->destroyPending_) object = nullptr;
        for (SceneObject* object : batch) {
            if (object == nullptr) continue;
            auto& siblings = siblingsOf(*object);
            auto it = std::find_if(siblings.begin(), siblings.end(),
                                   [object](const auto& p) { return p.get() == object; });
            if (it != siblings.end()) freeObject(*it);
        }
    }
}

void World::objectDeactivated(SceneObject& object) {
    object.endSequencesBelow();
    forEachSystem([&object](System& s) { s.objectDeactivated(object); });
}

SceneObject* World::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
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
    forEachObject(
        [&](SceneObject& o) {
            if (found == nullptr && o.name() == name && !o.isBeingDestroyed()) found = &o;
        },
        Inactive::Skip);
    return found;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    forEachObject(
        [&](SceneObject& o) {
            if (found == nullptr && o.tag() == tag && !o.isBeingDestroyed()) found = &o;
        },
        Inactive::Skip);
    return found;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    forEachObject(
        [&](SceneObject& o) {
            if (o.tag() == tag && !o.isBeingDestroyed()) found.push_back(&o);
        },
        Inactive::Skip);
    return found;
}

// ---- Frame loop --------------------------------------------------------------------------------

void World::collectComponents() {
    frameComponents_.clear();
    forEachObject(
        [this](SceneObject& o) {
            if (o.destroyPending_ || !o.live_) return;
            for (const auto& c : o.components_) frameComponents_.push_back(c.get());
        },
        Inactive::Skip);
}

void World::runFrame(Ticks dt) {
    inFrame_ = true;
    clock_.delta = dt;
    clock_.now += dt;
    ++clock_.frame;

    // 1. Input.
    forEachSystem([this](System& s) { s.sampleInput(*this); });
    // 2. Physics, with its trigger callbacks.
    forEachSystem([this, dt](System& s) { s.step(*this, dt); });

    // 3. Before-first-frame, then every-frame hooks. The hooks run on this frame's components
    // only; one added during the frame starts in the next. Each is re-checked before its call,
    // since an earlier hook may have disabled, deactivated or destroyed it.
    collectComponents();
    for (std::size_t i = 0; i < frameComponents_.size(); ++i) {
        Component& c = *frameComponents_[i];
        if (c.startCalled_ || !c.isActiveAndEnabled()) continue;
        c.startCalled_ = true;
        c.beforeFirstFrame();
    }
    for (std::size_t i = 0; i < frameComponents_.size(); ++i) {
        Component& c = *frameComponents_[i];
        if (c.startCalled_ && c.isActiveAndEnabled()) c.everyFrame();
    }

    // 4. Sequences whose wait is over, then tweens.
    sequences_.resumeDue();
    tweens_.advance();

    // 5. After-frame hooks.
    for (std::size_t i = 0; i < frameComponents_.size(); ++i) {
        Component& c = *frameComponents_[i];
        if (c.startCalled_ && c.isActiveAndEnabled()) c.afterFrame();
    }
    frameComponents_.clear();

    // 6. Deferred destroys, scene loads, then the picture.
    runDestroys();
    scenes_->endOfFrame();
    inFrame_ = false;
    forEachSystem([this](System& s) { s.render(*this); });
}

void World::runFrames(int count) {
    for (int i = 0; i < count; ++i) runFrame();
}

void World::runFor(double seconds) {
    const Ticks end = clock_.now + ticksFromSeconds(seconds);
    while (clock_.now < end) runFrame();
}

void World::setTargetFrameRate(int framesPerSecond) {
    targetFrameRate_ = framesPerSecond > 0 ? framesPerSecond : 60;
}

std::vector<Component*> World::activeComponents() const {
    std::vector<Component*> found;
    forEachObject(
        [&found](SceneObject& o) {
            if (!o.live_) return;
            for (const auto& c : o.components_)
                if (c->isActiveAndEnabled()) found.push_back(c.get());
        },
        Inactive::Skip);
    return found;
}

void World::appPaused(bool paused) {
    for (Component* c : activeComponents())
        if (c->isActiveAndEnabled()) c->appPaused(paused);
}

void World::appQuit() {
    for (Component* c : activeComponents())
        if (c->isActiveAndEnabled()) c->appQuit();
}

// ---- Services ----------------------------------------------------------------------------------

void World::setStore(std::unique_ptr<Store> store) {
    if (!store) return;
    outbox_.reset();
    store_ = std::move(store);
    outbox_ = std::make_unique<EventOutbox>(*store_);
}

void World::setRemoteSettings(std::unique_ptr<RemoteSettings> remote) {
    if (remote) remote_ = std::move(remote);
}

}  // namespace ys
