#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "app/AppContext.h"
#include "level/GameManager.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"

namespace ys::test {

/// Thrown once a missing object has been recorded as a test failure: the test stops there
/// instead of reading through a null pointer, and the executable goes on with the next test.
struct MissingInScene : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The game as the app runs it (every component type, the local outside services, an empty
/// store in memory or the store of `dataDir`), over the tiny levels in tests/fixtures/game. Input
/// is scripted in viewport coordinates, as players' fingers would give it on a 1080 x 1920 screen.
class GameWorld {
  public:
    explicit GameWorld(std::string_view remoteSettings = "{}", std::uint64_t seed = 1,
                       std::string dataDir = {})
        : app_(options(seed, std::move(dataDir)), app::Reproducible::Yes), world(*app_.world) {
        world.setRemoteSettings(
            std::make_unique<RemoteSettings>(RemoteSettings::fromJsonText(remoteSettings, "test settings")));
        input = &InputSystem::of(world).addSource<ScriptedInput>();
    }

    /// Loads a fixture level; the store can be filled before, as a previous session would have.
    void load(std::string_view scene = "Run") { ASSERT_TRUE(world.scenes().loadScene(scene)); }

    [[nodiscard]] GameManager& level() const { return required(GameManager::instance, "level controller"); }
    [[nodiscard]] GunParentScript& rig() const { return required(GunParentScript::instance, "rig"); }
    [[nodiscard]] Store& store() const { return world.store(); }
    /// The object at `path` ("Canvas/Start/Coincount"): a root's name, then names below it.
    [[nodiscard]] SceneObject& object(std::string_view path) const {
        SceneObject* found = nullptr;
        const auto slash = path.find('/');
        for (const auto& root : world.roots())
            if (root->name() == path.substr(0, slash))
                found =
                    slash == std::string_view::npos ? root.get() : root->findChild(path.substr(slash + 1));
        return required(found, "object " + std::string(path));
    }
    [[nodiscard]] std::string text(std::string_view path) const {
        return required(object(path).getComponent<Text>(), "text on " + std::string(path)).text;
    }

    /// Viewport point (0..1, y up) to the screen pixels the input system takes.
    static Vec2 screen(Vec2 viewport) { return {viewport.x * 1080.0f, (1.0f - viewport.y) * 1920.0f}; }

    /// Starts the run as the start screen's tap does, and lets the frame pass.
    void start() {
        level().startGame();
        world.runFrame();
    }
    void key(Key k) {
        input->key(When::nextFrame(), k);
        world.runFrame();
    }

  private:
    template <class T>
    static T& required(T* found, const std::string& what) {
        if (found == nullptr) {
            ADD_FAILURE() << "the scene has no " << what;
            throw MissingInScene("the scene has no " + what);
        }
        return *found;
    }

    static app::CommonOptions options(std::uint64_t seed, std::string dataDir) {
        app::CommonOptions o;
        o.assets = YEARSHOT_FIXTURES "/game";
        o.seed = seed;
        o.dataDir = std::move(dataDir);
        return o;
    }

    app::AppContext app_;

  public:
    World& world;
    ScriptedInput* input = nullptr;
};

}  // namespace ys::test
