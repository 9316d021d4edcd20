/*
 * Checks where a path written in a template starts: a plain path at the template's own copy, one
 * with a leading slash at the roots of the scene around it. PathScene writes kFiles into a
 * temporary assets folder and points its world there; the tests then load scene T or instantiate a
 * template and compare the Door's pointers with the expected objects. Roots are picked by index,
 * since two of them are both named Canvas.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SceneTestComponents.h"
#include "platform/core/Log.h"
#include "platform/scene/Template.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using test::Counter;
using test::Door;
using ::testing::ElementsAre;

// "Wired" reaches out of itself into the scene; "Pair" uses it twice and writes over one copy's
// panel with a path of its own.
const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"templates/Wired.json", R"({"components": [{"type": "Door",
        "panel": "/Canvas/Start", "counter": "/Canvas/Start", "anchor": "/Hub",
        "parts": [".", "/Canvas/Start", "Inner"],
        "onOpen": {"target": "/Canvas/Start", "method": "press"}}],
      "children": [{"name": "Inner"}]})"},
    {"templates/Pair.json", R"({"children": [{"template": "Wired", "name": "A"},
        {"template": "Wired", "name": "B", "overrides": {"": {"components": [{"type": "Door", "panel": "A/Inner"}]}}}]})"},
    {"templates/Lost.json", R"({"components": [{"type": "Door", "panel": "/Gone", "parts": ["/Hub"]}]})"},
    {"scenes/T.json", R"({"objects": [
        {"template": "Wired"},
        {"template": "Wired", "name": "Overridden", "overrides": {"": {"components": [{"type": "Door", "anchor": "Canvas"}]}}},
        {"template": "Pair"},
        {"name": "Canvas"},
        {"name": "Canvas", "children": [{"name": "Start", "components": [{"type": "Counter"}]}]},
        {"name": "Hub"}]})"},
};

struct PathScene : ::testing::Test {
    PathScene() {
        const std::filesystem::path assets = dir / "assets";
        for (const auto& [name, text] : kFiles) {
            std::filesystem::create_directories((assets / name).parent_path());
            test::writeFile(assets / name, text);
        }
        // Replaces the assets root set by the FixtureWorld constructor; no scene is loaded yet, so
        // each test loads T itself.
        fixture.world.assets().setRoot(assets);
    }
    // Indexes follow the order in T.json: 0 Wired, 1 Overridden, 2 Pair, 3 the empty Canvas, 4 the
    // Canvas with Start, 5 Hub. Reordering the file changes them all.
    SceneObject& root(std::size_t i) const { return *fixture.world.roots().at(i); }
    Door& door(SceneObject& o) const { return *o.getComponent<Door>(); }

    // Declared before the world so that it is destroyed after it.
    test::TempDir dir;
    test::FixtureWorld fixture;
};

TEST_F(PathScene, TemplatePathsFromTheRootsLeadToTheSceneThatUsesIt) {
    ASSERT_TRUE(fixture.scenes().loadScene("T"));
    SceneObject& wired = root(0);
    // Of the two roots named Canvas, the first that has Start.
    SceneObject* start = root(4).findChild("Start");
    ASSERT_NE(start, nullptr);
    const Door& d = door(wired);
    EXPECT_EQ(d.panel, start);
    EXPECT_EQ(d.counter, start->getComponent<Counter>());
    EXPECT_EQ(d.anchor, &root(5).transform());
    // In one list, the template's own paths still start at its copy.
    EXPECT_THAT(d.parts, ElementsAre(&wired, start, wired.findChild("Inner")));
    d.onOpen.invoke();
    EXPECT_EQ(start->getComponent<Counter>()->presses, 1);
}

TEST_F(PathScene, ALaterValueWrittenOverThePathStillWins) {
    ASSERT_TRUE(fixture.scenes().loadScene("T"));
    SceneObject* start = root(4).findChild("Start");
    // The scene's override, resolved in the scene: the first Canvas.
    EXPECT_EQ(door(root(1)).anchor, &root(3).transform());
    // The override replaces only anchor; panel keeps the template's "/Canvas/Start", which passes
    // over the Canvas without a Start.
    EXPECT_EQ(door(root(1)).panel, start);
    // The outer template's own path over the inner one's path from the scene's roots.
    SceneObject& pair = root(2);
    // "A/Inner" is written in Pair.json, so it starts at the Pair copy and leads B's Door to its
    // sibling's child.
    EXPECT_EQ(door(*pair.findChild("B")).panel, pair.findChild("A/Inner"));
    EXPECT_EQ(door(*pair.findChild("B")).counter, start->getComponent<Counter>());
    EXPECT_EQ(door(*pair.findChild("A")).panel, start);
}

TEST_F(PathScene, ACopyMadeWhileRunningLooksAmongTheLoadedScenesRoots) {
    ASSERT_TRUE(fixture.scenes().loadScene("T"));
    const Template* wired = fixture.scenes().findTemplate("Wired");
    ASSERT_NE(wired, nullptr);
    SceneObject& copy = wired->instantiate(fixture.world);
    // No scene file uses this copy, so "/Canvas/Start" is looked up in the scene loaded above.
    EXPECT_EQ(door(copy).panel, root(4).findChild("Start"));
    EXPECT_EQ(door(copy).anchor, &root(5).transform());

    log::Capture capture;
    const Template* lost = fixture.scenes().findTemplate("Lost");
    ASSERT_NE(lost, nullptr);
    SceneObject& first = lost->instantiate(fixture.world);
    // The second copy meets the same missing "/Gone"; the count of 1 below shows that it is not
    // logged again.
    lost->instantiate(fixture.world);
    EXPECT_EQ(door(first).panel, nullptr);
    // One unresolved path leaves only its own field null, and "/Hub" in the same component still
    // resolves.
    EXPECT_THAT(door(first).parts, ElementsAre(&root(5)));
    EXPECT_EQ(
        capture.count(
            R"(assets/templates/Lost.json: template "Lost", field /components/0/panel: no object at "/Gone")"),
        1);
    // The template itself is sound; the scene merely lacks an object, which does not mark it as
    // broken.
    EXPECT_FALSE(lost->broken());
}

}  // namespace
}  // namespace ys
