#include "platform/world/World.h"

#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"

namespace ys {

World::World(std::uint64_t seed)
    : SceneGraph(this),
      random_(seed),
      store_(Store::openInMemory()),
      outbox_(std::make_unique<EventOutbox>(*store_)),
      remote_(std::make_unique<RemoteSettings>()),
      ownRegistry_(std::make_unique<ComponentRegistry>()),
      registry_(ownRegistry_.get()),
      scenes_(std::make_unique<SceneManager>(*this)) {
    frameStart_.reserve(256);
    frameEvery_.reserve(256);
    frameAfter_.reserve(256);
}

World::~World() {
    // Components may reach sequences, tweens and services while they are destroyed, so the
    // objects go first, while everything else still exists.
    destroyAll();
}

// ---- What the scene graph tells ----------------------------------------------------------------

void World::endSequencesBelow(SceneObject& object) {
    object.forEachInHierarchy([this](SceneObject& o) {
        for (const auto& c : o.components()) sequences_.stopOwnedBy(c.get());
    });
}

void World::objectDeactivated(SceneObject& object) {
    endSequencesBelow(object);
    forEachSystem([&object](System& s) { s.objectDeactivated(object); });
}

void World::destroyRequested(SceneObject& object) {
    endSequencesBelow(object);
}

void World::objectFreed(SceneObject& object) {
    for (const auto& c : object.components()) sequences_.stopOwnedBy(c.get());
    tweens_.onObjectDestroyed(object);
    forEachSystem([&object](System& s) { s.objectDestroyed(object); });
}

// ---- Frame loop --------------------------------------------------------------------------------

void World::takeFrameHooks() {
    HookLists& lists = hookLists();
    lists.refresh(roots());
    frameStart_.assign(lists.list(HookLists::Start).begin(), lists.list(HookLists::Start).end());
    frameEvery_.assign(lists.list(HookLists::EveryFrame).begin(), lists.list(HookLists::EveryFrame).end());
    frameAfter_.assign(lists.list(HookLists::AfterFrame).begin(), lists.list(HookLists::AfterFrame).end());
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
    // only, those on active objects when the step began; one added or activated during the frame
    // starts in the next. Each is re-checked before its call, since an earlier hook may have
    // disabled, deactivated or destroyed it.
    takeFrameHooks();
    dispatching_ = true;
    bool lostEveryFrame = false;
    bool lostAfterFrame = false;
    for (const HookLists::Entry& e : frameStart_) {
        Component& c = *e.component;
        if (c.startCalled_ || !c.isActiveAndEnabled()) continue;
        c.startCalled_ = true;
        c.beforeFirstFrame();
    }
    for (const HookLists::Entry& e : frameEvery_) {
        Component& c = *e.component;
        if (!c.startCalled_ || !c.isActiveAndEnabled()) continue;
        c.everyFrame();
        lostEveryFrame = lostEveryFrame || !c.hasEveryFrame_;
    }

    // 4. Sequences whose wait is over, then tweens.
    sequences_.resumeDue();
    tweens_.advance();

    // 5. After-frame hooks.
    for (const HookLists::Entry& e : frameAfter_) {
        Component& c = *e.component;
        if (!c.startCalled_ || !c.isActiveAndEnabled()) continue;
        c.afterFrame();
        lostAfterFrame = lostAfterFrame || !c.hasAfterFrame_;
    }
    dispatching_ = false;
    frameStart_.clear();
    frameEvery_.clear();
    frameAfter_.clear();
    hookLists().prune(lostEveryFrame, lostAfterFrame);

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
