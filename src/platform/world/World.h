#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/core/SceneGraph.h"
#include "platform/core/System.h"
#include "platform/core/TypeSlot.h"
#include "platform/data/Random.h"
#include "platform/scene/SceneHost.h"
#include "platform/sequence/Sequencer.h"
#include "platform/tween/TweenEngine.h"

namespace ys {

class ComponentRegistry;
class EventOutbox;
class RemoteSettings;
class SceneManager;
class Store;

/// Everything a running game has: the scene graph (its base), the frame loop with its clock, timed
/// sequences, tweens, random numbers, the data services, and the engine subsystems.
class World final : public SceneGraph, public SceneHost {
  public:
    explicit World(std::uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- Frame loop -----------------------------------------------------------------------
    /// Runs one frame of length `dt` in the order of doc/frame_order.md.
    void runFrame(Ticks dt);
    /// Runs one frame of the fixed headless length (one frame at the target frame rate).
    void runFrame() { runFrame(fixedFrameTicks()); }
    void runFrames(int count);
    /// Runs fixed frames until at least `seconds` more have passed.
    void runFor(double seconds);

    [[nodiscard]] const FrameClock& clock() const { return clock_; }
    [[nodiscard]] Ticks now() const { return clock_.now; }
    [[nodiscard]] float time() const { return static_cast<float>(secondsFromTicks(clock_.now)); }
    [[nodiscard]] float deltaTime() const { return static_cast<float>(secondsFromTicks(clock_.delta)); }
    /// Frames run so far; the frame being run counts.
    [[nodiscard]] std::int64_t frameCount() const { return clock_.frame; }
    [[nodiscard]] int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int framesPerSecond);
    [[nodiscard]] Ticks fixedFrameTicks() const { return ticksPerFrame(targetFrameRate_); }
    [[nodiscard]] bool inFrame() const override { return inFrame_; }

    /// App moved to the background (`paused` true) or came back; every active component hears it.
    void appPaused(bool paused);
    /// App is quitting; every active component hears it once.
    void appQuit();

    // ---- Services ---------------------------------------------------------------------------
    [[nodiscard]] Sequencer& sequences() { return sequences_; }
    [[nodiscard]] TweenEngine& tweens() { return tweens_; }
    [[nodiscard]] Random& random() { return random_; }
    [[nodiscard]] SceneGraph& graph() override { return *this; }
    [[nodiscard]] Assets& assets() override { return assets_; }
    [[nodiscard]] SceneManager& scenes() override { return *scenes_; }
    [[nodiscard]] ComponentRegistry& registry() override { return *registry_; }
    void setRegistry(ComponentRegistry& registry) { registry_ = &registry; }
    /// Persistent store; an in-memory one until the app sets the real one.
    [[nodiscard]] Store& store() { return *store_; }
    void setStore(std::unique_ptr<Store> store);
    [[nodiscard]] EventOutbox& outbox() { return *outbox_; }
    [[nodiscard]] RemoteSettings& remoteSettings() { return *remote_; }
    void setRemoteSettings(std::unique_ptr<RemoteSettings> remote);

    /// Engine subsystems with a place in the frame; owned by the World, run in the order added.
    template <class T, class... Args>
    T& addSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    [[nodiscard]] T* system() const {
        // Asked many times a frame (every label corner asks for the device). Systems are never
        // removed, so one found stays found.
        const std::uint32_t slot = TypeSlot::of<T>();
        if (slot < systemsByType_.size() && systemsByType_[slot] != nullptr)
            return static_cast<T*>(systemsByType_[slot]);
        for (const auto& s : systems_) {
            if (auto* t = dynamic_cast<T*>(s.get())) {
                if (slot >= systemsByType_.size()) systemsByType_.resize(slot + 1, nullptr);
                systemsByType_[slot] = t;
                return t;
            }
        }
        return nullptr;
    }

    /// Outside services and other engine parts by interface type (adverts, analytics, haptics...).
    /// The World does not own them.
    template <class T>
    void provide(T* service) {
        services_[std::type_index(typeid(T))] = service;
    }
    template <class T>
    [[nodiscard]] T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it != services_.end() ? static_cast<T*>(it->second) : nullptr;
    }

  private:
    void objectDeactivated(SceneObject& object) override;
    void destroyRequested(SceneObject& object) override;
    void objectFreed(SceneObject& object) override;
    [[nodiscard]] bool hooksPending() const override { return dispatching_; }
    /// Ends the sequences owned by the components of an object and its descendants.
    void endSequencesBelow(SceneObject& object);

    /// Index loop: a system may appear on first use in the middle of a stage (the first button
    /// made by a trigger callback); it joins in from the next stage on.
    template <class F>
    void forEachSystem(F&& visit) {
        const std::size_t count = systems_.size();
        for (std::size_t i = 0; i < count; ++i) visit(*systems_[i]);
    }
    /// This frame's share of the hook lists, taken once before its first hook.
    void takeFrameHooks();
    [[nodiscard]] std::vector<Component*> activeComponents() const;

    FrameClock clock_;
    int targetFrameRate_ = 60;
    bool inFrame_ = false;
    /// From before the first hook of a frame to after its last.
    bool dispatching_ = false;
    /// The hook lists as the frame found them: hooks may change the lists, never whom this
    /// frame calls. Destruction is deferred, so the pointers hold.
    std::vector<HookLists::Entry> frameStart_;
    std::vector<HookLists::Entry> frameEvery_;
    std::vector<HookLists::Entry> frameAfter_;

    Sequencer sequences_{clock_};
    TweenEngine tweens_{clock_};
    Random random_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<EventOutbox> outbox_;
    std::unique_ptr<RemoteSettings> remote_;
    std::unique_ptr<ComponentRegistry> ownRegistry_;
    ComponentRegistry* registry_ = nullptr;
    Assets assets_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<System>> systems_;
    /// The systems asked for by type so far, by TypeSlot; only ever added to, on the main thread.
    mutable std::vector<void*> systemsByType_;
    std::unordered_map<std::type_index, void*> services_;
};

}  // namespace ys
