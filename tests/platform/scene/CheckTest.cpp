/*
 * Runs the asset checker over broken and sound JSON files and compares its error lines word for
 * word: the file, a JSON pointer to the spot where there is one, and the message. The first tests
 * read the fixture assets and hold the scene loader to the same lines as the checker. The
 * parameterised cases write their own files into a temporary folder, point the world's asset root
 * at it and check one file or folder there. The order of the lines counts as well, except where
 * all assets are checked at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SceneTestComponents.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetCheck.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Shared by the tests for checking, loading and checking everything, so a changed message is
// corrected here once. The lines stand in the order a check of this one file gives them, object by
// object and then component by component.
const char* const kBrokenSceneErrors[] = {
    "scene/scenes/Broken.json:/objects/0/components/0/number: expected an integer, got \"two\"",
    "scene/scenes/Broken.json:/objects/0/components/1/type: unknown component type \"Doorr\"",
    "scene/scenes/Broken.json:/objects/1/components/0/pressess: Counter has no field \"pressess\" (did you "
    "mean "
    "\"presses\"?)",
    "scene/scenes/Broken.json:/objects/1/components/1/panel: no object at \"Gate/Panel\"",
};

TEST(SceneCheck, BrokenSceneGivesEachErrorWithFileAndPointer) {
    test::FixtureWorld fixture;
    // ElementsAre demands exactly these lines in this order, so an extra error fails the test as
    // much as a missing one. One bad component mustn't stop the check before the later ones are
    // reached.
    EXPECT_THAT(AssetCheck(fixture.world).check(test::fixtureAssets() + "/scenes/Broken.json"),
                ElementsAre(kBrokenSceneErrors[0], kBrokenSceneErrors[1], kBrokenSceneErrors[2],
                            kBrokenSceneErrors[3]));
}

TEST(SceneCheck, LoadingLogsWhatCheckingReports) {
    test::FixtureWorld fixture;
    // Must be made before the scene is loaded, since it is the capture that the logged lines are
    // counted in.
    log::Capture capture;
    EXPECT_FALSE(fixture.scenes().loadScene("Broken"));
    // Each line has to be logged exactly once: a count of 2 would mean that the loader reports the
    // same error twice.
    for (const char* line : kBrokenSceneErrors) EXPECT_EQ(capture.count(line), 1) << line;
    // A refused scene leaves no half-built objects in the world, not even those whose own data was
    // sound.
    EXPECT_TRUE(fixture.world.roots().empty());
}

TEST(SceneCheck, CheckAllCoversEverySceneAndTemplate) {
    test::FixtureWorld fixture;
    EXPECT_THAT(
        AssetCheck(fixture.world).checkAll(),
        UnorderedElementsAre(kBrokenSceneErrors[0], kBrokenSceneErrors[1], kBrokenSceneErrors[2],
                             kBrokenSceneErrors[3],
                             "scene/templates/Cracked.json:/components/0/presses: expected an integer, got "
                             "\"many\""));
}

TEST(SceneCheck, NamesHoldingControlCharactersStayOnTheirErrorLine) {
    test::FixtureWorld fixture;
    // The expected texts are raw strings, so \n in them is a backslash and an n, not a line break.
    // A name holding a real line break must therefore be printed escaped, or one error would
    // spread over two lines of the log.
    EXPECT_THAT(
        AssetCheck(fixture.world).check(test::fixtureAssets() + "/names/ControlCharacters.json"),
        ElementsAre(
            R"(scene/names/ControlCharacters.json:/objects/0/template: unknown template "Door\nPanel" (no templates/Door\nPanel.json))",
            R"(scene/names/ControlCharacters.json:/objects/1/colour\u0000: unknown key "colour\u0000" (an object has name, tag, layer, active, position, rotation, scale, components, children))",
            R"(scene/names/ControlCharacters.json:/objects/2/components/0/type: unknown component type "Door\r")"));
}

/// Files written into a fresh assets folder, and the errors `check` gives for the first one.
struct FileCase {
    // Becomes the end of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* what;
    // Pairs of a path below the assets folder and the text to write there. The order matters when
    // `checked` is null, because the first file is then the one checked and the others are only
    // there for it to refer to.
    std::vector<std::pair<std::string, std::string>> files;
    // The complete list in the order reported. An empty one means that the files must pass without
    // a word.
    std::vector<std::string> errors;
    const char* checked = nullptr;  // below the assets folder; the first file when null
};

class SceneCheckFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(SceneCheckFile, ReportsExactly) {
    const FileCase& c = GetParam();
    test::TempDir dir;
    // The folder's own name appears at the start of the expected lines, as in
    // "assets/scenes/A.json", so it can't be renamed without changing them all.
    const std::filesystem::path assets = dir / "assets";
    for (const auto& [name, text] : c.files) {
        // A name may lead through several folders, such as "scenes/more/B.json", and they must
        // exist before the file can be written.
        std::filesystem::create_directories((assets / name).parent_path());
        test::writeFile(assets / name, text);
    }
    test::FixtureWorld fixture;
    // Templates and scenes named inside the files are looked up below this root, so it has to be
    // set before the check. Otherwise they would be sought outside the case's own files.
    fixture.world.assets().setRoot(assets);
    // When `checked` is set it may name a folder, whose files are then all checked, or a file that
    // was never written, to get the error for a missing one.
    EXPECT_EQ(
        AssetCheck(fixture.world).check(assets / (c.checked != nullptr ? c.checked : c.files.front().first)),
        c.errors);
}

// A pointer spells out keys and indexes from the top of the file. An override for the template's
// own root has the empty key "", which leaves nothing between two slashes:
// "/children/0/overrides//components/0/counter". Parse errors carry a column instead: in
// {"objects": [} the stray brace is character 14. Paths starting with "/" are looked up from the
// scene's roots, so a template checked alone passes over them, and the scene that uses it reports
// them at the object where it does so.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneCheckFile,
    ::testing::Values(
        FileCase{"BuildListNamesMissingScene",
                 {{"build.json", R"({"scenes": ["A", "B"]})"}, {"scenes/A.json", R"({"objects": []})"}},
                 {"assets/build.json:/scenes/1: no scene file assets/scenes/B.json"}},
        // Numbers a double cannot hold, and nesting deep enough to exhaust a recursive walk.
        FileCase{"NumberOutOfRange",
                 {{"scenes/A.json", R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})"}},
                 {"assets/scenes/A.json:/objects/0/position/1: number out of range: 1e400"}},
        FileCase{"BuildListNumberOutOfRange",
                 {{"build.json", R"({"scenes": ["A"], "version": -1e400})"},
                  {"scenes/A.json", R"({"objects": []})"}},
                 {"assets/build.json:/version: number out of range: -1e400"}},
        FileCase{"NestedTooDeep",
                 {{"templates/Deep.json", std::string(100000, '[') + std::string(100000, ']')}},
                 {"assets/templates/Deep.json: nested deeper than 256 levels"}},
        FileCase{"NotJson",
                 {{"scenes/A.json", "{\"objects\": [}"}},
                 {"assets/scenes/A.json: invalid JSON: parse error at line 1, column 14: syntax error while "
                  "parsing value - unexpected '}'; expected "
                  "'[', '{', or a literal"}},
        FileCase{
            "ObjectShape",
            {{"scenes/A.json",
              R"({"objects": [{"name": "A", "layer": 40, "positon": [0, 0, 0], "scale": [1, 1]}, {"tag": "X"}]})"}},
            {"assets/scenes/A.json:/objects/0/positon: unknown key \"positon\" (an object has name, tag, "
             "layer, "
             "active, position, rotation, scale, components, children)",
             "assets/scenes/A.json:/objects/0/layer: expected a layer from 0 to 31, got 40",
             "assets/scenes/A.json:/objects/0/scale: expected [x, y, z], got [1,1]",
             "assets/scenes/A.json:/objects/1: expected a \"name\""}},
        FileCase{
            "OverrideTargets",
            {{"scenes/A.json", R"({"objects": [{"template": "T", "overrides": {
                      "Missing": {"active": false},
                      "Child": {"components": [{"type": "Door", "number": 1}]}}}]})"},
             {"templates/T.json",
              R"({"children": [{"name": "Child", "components": [{"type": "Counter"}]}]})"}},
            {"assets/scenes/A.json:/objects/0/overrides/Child/components/0: no Door component on \"Child\" "
             "to "
             "change",
             "assets/scenes/A.json:/objects/0/overrides/Missing: no object \"Missing\" in template \"T\""}},
        FileCase{
            "TemplateUsedInsideItself",
            {{"templates/Loop.json", R"({"children": [{"template": "Loop"}]})"}},
            {"assets/templates/Loop.json:/children/0/template: template \"Loop\" is used inside itself"}},
        FileCase{"SceneUsingBrokenTemplate",
                 {{"scenes/A.json", R"({"objects": [{"template": "T"}]})"},
                  {"templates/T.json", R"({"components": [{"type": "Nope"}]})"}},
                 {"assets/templates/T.json:/components/0/type: unknown component type \"Nope\"",
                  "assets/scenes/A.json:/objects/0/template: template \"T\" has errors"}},
        FileCase{"Folder",
                 {{"scenes/A.json", R"({"objects": [{"name": 1}]})"},
                  {"scenes/more/B.json", R"({"objects": [], "extra": 1})"}},
                 {"assets/scenes/A.json:/objects/0/name: expected a string, got 1",
                  "assets/scenes/more/B.json:/extra: unknown key \"extra\" (a scene has objects)"},
                 "scenes"},
        FileCase{"MissingFile",
                 {{"scenes/A.json", "{}"}},
                 {"assets/scenes/Z.json: no such file"},
                 "scenes/Z.json"},
        // A template cannot see the scene's roots on its own; each scene using it checks them.
        FileCase{"TemplateAloneSkipsPathsFromTheScene",
                 {{"templates/T.json", R"({"components": [{"type": "Door", "panel": "/Nowhere",
                      "onOpen": {"target": "/Nowhere", "method": "press"}, "counter": "Nowhere"}]})"}},
                 {"assets/templates/T.json:/components/0/counter: no object at \"Nowhere\""}},
        FileCase{"SceneLackingWhatATemplateNames",
                 {{"scenes/A.json", R"({"objects": [{"name": "Hub"}, {"template": "T"}]})"},
                  {"templates/T.json", R"({"components": [{"type": "Door", "panel": "/Canvas/Start",
                      "counter": "/Hub", "onOpen": {"target": "/Hub", "method": "open"}}]})"}},
                 {"assets/scenes/A.json:/objects/1: template \"T\", field /components/0/counter: no Counter "
                  "component on \"/Hub\"",
                  "assets/scenes/A.json:/objects/1: template \"T\", field /components/0/onOpen/method: no "
                  "component on \"/Hub\" has a method \"open\"",
                  "assets/scenes/A.json:/objects/1: template \"T\", field /components/0/panel: no object at "
                  "\"/Canvas/Start\""}},
        // The line names the template whose file holds the path, at the scene's outermost use.
        FileCase{
            "NestedTemplatesNameTheFileThatWroteThePath",
            {{"scenes/A.json", R"({"objects": [{"name": "X", "children": [{"template": "Outer"}]}]})"},
             {"templates/Outer.json", R"({"children": [{"template": "Inner",
                      "overrides": {"": {"components": [{"type": "Door", "counter": "/Gone"}]}}}]})"},
             {"templates/Inner.json", R"({"components": [{"type": "Door", "panel": "/Gone"}]})"}},
            {"assets/scenes/A.json:/objects/0/children/0: template \"Inner\", field /components/0/panel: "
             "no object at \"/Gone\"",
             "assets/scenes/A.json:/objects/0/children/0: template \"Outer\", field "
             "/children/0/overrides//components/0/counter: no object at \"/Gone\""}},
        FileCase{"SceneOverrideWritesOverATemplatesPath",
                 {{"scenes/A.json", R"({"objects": [{"name": "X"}, {"template": "T",
                      "overrides": {"": {"components": [{"type": "Door", "panel": "X"}]}}}]})"},
                  {"templates/T.json", R"({"components": [{"type": "Door", "panel": "/Gone"}]})"}},
                 {}},
        FileCase{"CleanTemplateOutsideTheTemplatesFolder",
                 {{"elsewhere/Thing.json",
                   R"({"components": [{"type": "Counter", "presses": 2, "enabled": false}]})"}},
                 {}}),
    [](const ::testing::TestParamInfo<FileCase>& p) { return std::string(p.param.what); });

}  // namespace
}  // namespace ys
