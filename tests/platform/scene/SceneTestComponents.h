#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/SceneManager.h"
#include "platform/world/World.h"

namespace ys::test {

enum class Kind { Plain, Special, Rare };

/// Hooks of every Counter, as "<object name>:<hook>", across all worlds of a test.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

/// Counts frames and presses; `press` is callable by name.
class Counter : public Component {
  public:
    int presses = 0;
    int frames = 0;

    static void describe(Fields<Counter>& f) {
        f.field("presses", &Counter::presses)
            .field("frames", &Counter::frames)
            .method("press", &Counter::press);
    }
    void press() { ++presses; }
    void created() override { journal().push_back(object().name() + ":created"); }
    void everyFrame() override { ++frames; }
    void destroyed() override { journal().push_back(object().name() + ":destroyed"); }
};

/// A plain record nested in a component, as pool lists are.
struct Loot {
    std::string objectName;
    TemplateRef prefab;
    int startSpawnAmount = 0;

    static void describe(Fields<Loot>& f) {
        f.field("objectName", &Loot::objectName)
            .field("prefab", &Loot::prefab)
            .field("startSpawnAmount", &Loot::startSpawnAmount);
    }
};

/// One field of every reference kind.
class Door : public Component {
  public:
    int number = 0;
    SceneObject* panel = nullptr;
    Transform* anchor = nullptr;
    Counter* counter = nullptr;
    std::vector<SceneObject*> parts;
    TemplateRef spawn;
    MethodRef onOpen;
    MaterialRef material;
    PictureRef picture;
    std::vector<Loot> loot;

    static void describe(Fields<Door>& f) {
        f.field("number", &Door::number)
            .field("panel", &Door::panel)
            .field("anchor", &Door::anchor)
            .field("counter", &Door::counter)
            .field("parts", &Door::parts)
            .field("spawn", &Door::spawn)
            .field("onOpen", &Door::onOpen)
            .field("material", &Door::material)
            .field("picture", &Door::picture)
            .field("loot", &Door::loot);
    }
};

/// Loads a scene from inside its own everyFrame, once, and notes what it saw right after the call.
class Loader : public Component {
  public:
    std::string scene;
    std::vector<std::string>* notes = nullptr;

    void everyFrame() override {
        if (scene.empty()) return;
        const std::string target = std::exchange(scene, {});
        const bool accepted = world().scenes().loadScene(target);
        const bool stillHere = world().find(object().name()) == &object() && !object().isBeingDestroyed();
        notes->push_back(std::string(accepted ? "accepted" : "refused") + " while " +
                         world().scenes().activeSceneName() + " is active, " +
                         (stillHere ? "still here" : "gone"));
    }
};

inline void registerSceneTestComponents(ComponentRegistry& registry) {
    registry.add<Counter>("Counter").add<Door>("Door").add<Loader>("Loader");
}

/// The fixture assets folder tests/fixtures/scene.
inline std::string fixtureAssets() {
    return std::string(YEARSHOT_FIXTURES) + "/scene";
}

/// A World whose scene manager reads the fixture assets and knows the test components.
struct FixtureWorld {
    FixtureWorld() {
        journal().clear();
        registerSceneTestComponents(world.registry());
        world.assets().setRoot(fixtureAssets());
    }
    World world;
    SceneManager& scenes() { return world.scenes(); }
};

}  // namespace ys::test

template <>
struct ys::EnumNames<ys::test::Kind> {
    static constexpr std::pair<ys::test::Kind, std::string_view> names[] = {
        {ys::test::Kind::Plain, "Plain"},
        {ys::test::Kind::Special, "Special"},
        {ys::test::Kind::Rare, "Rare"}};
};
