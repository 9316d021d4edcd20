/*
 * Checks that names written in scene files become live pointers and callable methods, and that a
 * wrong name yields one precise message. The first two tests load or build objects in a
 * FixtureWorld and compare them with what the world and its registry return. The parameterized
 * test goes another way: it writes a small assets folder, runs AssetCheck on its scene file and
 * compares the messages, with no loadScene call of its own. Door supplies the reference fields,
 * while Counter is both a component to point at and the owner of the method called by name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "SceneTestComponents.h"
#include "platform/scene/AssetCheck.h"
#include "platform/scene/Template.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using test::Counter;
using test::Door;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SceneReferences, ResolveToObjectsComponentsTemplatesAndMethods) {
    test::FixtureWorld fixture;
    ASSERT_TRUE(fixture.scenes().loadScene("References"));
    SceneObject* hub = fixture.world.find("Hub");
    SceneObject* canvas = fixture.world.find("Canvas");
    SceneObject* start = fixture.world.find("Canvas/Start");
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(start, nullptr);
    const Door& door = *hub->getComponent<Door>();

    // Hub comes first in the file: references wait until the whole scene exists.
    EXPECT_EQ(door.panel, start);
    EXPECT_EQ(door.anchor, &canvas->transform());
    EXPECT_EQ(door.counter, start->getComponent<Counter>());
    // A null entry holds its place in the list instead of being dropped, so start stays at index
    // 2.
    EXPECT_THAT(door.parts, ElementsAre(hub, nullptr, start));
    EXPECT_EQ(door.spawn.get(), fixture.scenes().findTemplate("Door"));
    ASSERT_EQ(door.loot.size(), 1u);
    EXPECT_EQ(door.loot[0].prefab.get(), fixture.scenes().findTemplate("Door"));
    EXPECT_EQ(door.loot[0].startSpawnAmount, 3);

    // Each invoke runs press on Start's Counter, so two calls take presses from 0 to 2.
    door.onOpen.invoke();
    door.onOpen.invoke();
    EXPECT_EQ(start->getComponent<Counter>()->presses, 2);
}

TEST(SceneReferences, MethodsAreCallableByName) {
    test::FixtureWorld fixture;
    SceneObject& o = fixture.world.createObject("o");
    o.addComponent<Door>();
    Counter& counter = o.addComponent<Counter>();
    // The result is 1 because the Counter registers press, and 0 below because no component has
    // the method. Door registers no methods, so it adds nothing.
    EXPECT_EQ(fixture.world.registry().invoke(o, "press"), 1);
    EXPECT_EQ(fixture.world.registry().invoke(o, "nothing"), 0);
    EXPECT_EQ(counter.presses, 1);
    // The name comes back as registerSceneTestComponents gave it to the registry.
    EXPECT_EQ(fixture.world.registry().nameOf(counter), "Counter");
}

/// A scene of one object "A" with a Counter and a Door whose one field takes the value under
/// test, checked against an assets folder with two materials and one picture.
struct ReferenceCase {
    const char* field;
    // Pasted into the scene as raw JSON, so a string value carries its own quotes while null and 3
    // stand bare.
    const char* value;
    const char* error;  // after "assets/scenes/T.json:/objects/0/components/1/"; empty: none
};

class SceneReferenceErrors : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(SceneReferenceErrors, NameExactlyWhatIsMissing) {
    const ReferenceCase& c = GetParam();
    test::TempDir dir;
    const std::filesystem::path assets = dir / "assets";
    std::filesystem::create_directories(assets / "scenes");
    std::filesystem::create_directories(assets / "templates");
    std::filesystem::create_directories(assets / "pictures" / "ui");
    test::writeFile(assets / "materials.json", R"({"Gate": {}, "Gate 1": {}})");
    // The picture has no bytes, yet "ui/Coin" must pass: the check asks whether the file exists,
    // not whether it decodes.
    test::writeFile(assets / "pictures" / "ui" / "Coin.png", "");
    test::writeFile(assets / "templates" / "Bullet.json", R"({"name": "Bullet"})");
    // The text is cut where the field goes. With field panel and value "A/B" the Door becomes
    // {"type": "Door", "panel": "A/B"}. The Counter stands before it, which puts the Door at
    // components/1, the index in the expected prefix; moving either one breaks each case that
    // expects an error.
    test::writeFile(assets / "scenes" / "T.json",
                    std::string(R"({"objects": [{"name": "A", "children": [{"name": "B"}],
        "components": [{"type": "Counter"}, {"type": "Door", ")") +
                        c.field + "\": " + c.value + "}]}]}");

    test::FixtureWorld fixture;
    // This must follow the fixture's construction, whose constructor points the world at the
    // shared fixture assets.
    fixture.world.assets().setRoot(assets);
    const std::vector<std::string> errors = AssetCheck(fixture.world).check(assets / "scenes" / "T.json");
    if (std::string(c.error).empty()) {
        EXPECT_THAT(errors, IsEmpty());
    } else {
        // ElementsAre with one matcher also fails on a second message, so one bad value must not
        // set off follow-up errors.
        EXPECT_THAT(errors,
                    ElementsAre(std::string("assets/scenes/T.json:/objects/0/components/1/") + c.error));
    }
}

// Paths start at the scene's roots with or without a leading slash: "A/B" and "/A/B" both reach B,
// but "/B" fails because B is a child of A, and "/" alone names no object. A message names the
// innermost bad spot, so ["A", "Z"] is reported at parts/1 and a nested prefab at loot/0/prefab.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneReferenceErrors,
    ::testing::Values(ReferenceCase{"panel", R"("A/B")", ""}, ReferenceCase{"panel", "null", ""},
                      ReferenceCase{"panel", R"("A/C")", R"(panel: no object at "A/C")"},
                      ReferenceCase{"panel", R"("/A/B")", ""},
                      ReferenceCase{"panel", R"("/")", R"(panel: no object at "/")"},
                      ReferenceCase{"panel", R"("/B")", R"(panel: no object at "/B")"},
                      ReferenceCase{"panel", "3", "panel: expected an object path, got 3"},
                      ReferenceCase{"counter", R"("A")", ""},
                      ReferenceCase{"counter", R"("A/B")", R"(counter: no Counter component on "A/B")"},
                      ReferenceCase{"parts", R"(["A", "Z"])", R"(parts/1: no object at "Z")"},
                      ReferenceCase{"spawn", R"("Bullet")", ""},
                      ReferenceCase{"spawn", R"("Rocket")",
                                    R"(spawn: unknown template "Rocket" (no templates/Rocket.json))"},
                      ReferenceCase{"onOpen", R"({"target": "A", "method": "press"})", ""},
                      ReferenceCase{"onOpen", R"({"target": "A", "method": "pres"})",
                                    R"(onOpen/method: no component on "A" has a method "pres")"},
                      ReferenceCase{"onOpen", R"({"target": "Q", "method": "press"})",
                                    R"(onOpen/target: no object at "Q")"},
                      ReferenceCase{"onOpen", R"("A")",
                                    R"(onOpen: expected {"target": object path, "method": name}, got "A")"},
                      ReferenceCase{"material", R"("Gate 1")", ""},
                      ReferenceCase{"material", R"("Gate 2")",
                                    R"(material: unknown material "Gate 2" (not in materials.json))"},
                      ReferenceCase{"picture", R"("ui/Coin")", ""},
                      ReferenceCase{"picture", R"("ui/Gem")",
                                    R"(picture: unknown picture "ui/Gem" (no such file under pictures/))"},
                      ReferenceCase{
                          "loot", R"([{"prefab": "Rocket"}])",
                          R"(loot/0/prefab: unknown template "Rocket" (no templates/Rocket.json))"}));

}  // namespace
}  // namespace ys
