/*
 * Checks how names become files below an assets root, and what is reported when a file is missing
 * or broken. Most tests build a small assets folder in a temporary directory, point an Assets at
 * it and ask questions; the errors are compared as whole lines or by how they start. Answers taken
 * from build.json, materials.json and pictures/ belong to the current root, so setting the root is
 * what starts them afresh. The name rules are tested last, on the static check.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/world/World.h"
#include "support/TempDir.h"

namespace ys {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

/// Writes a file below an assets folder, making its folders.
void write(const fs::path& root, const std::string& name, const std::string& text) {
    fs::create_directories((root / name).parent_path());
    test::writeFile(root / name, text);
}

TEST(Assets, StartsAtTheSourceTreeAssetsFolderAndTheWorldOwnsOne) {
    EXPECT_EQ(Assets().root(), fs::path(YEARSHOT_SOURCE_ASSETS));
    World world;
    EXPECT_EQ(world.assets().root(), fs::path(YEARSHOT_SOURCE_ASSETS));
    EXPECT_EQ(world.assets().path("settings.json"), fs::path(YEARSHOT_SOURCE_ASSETS) / "settings.json");
}

struct DisplayCase {
    // Also used as the suffix of the test's name, so it must be unique among the cases and made of
    // letters and digits only.
    const char* what;
    std::string file;   // relative to the temporary folder holding "assets"
    std::string shown;  // "" for the file as given
};

class AssetsDisplayName : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(AssetsDisplayName, NamesFilesUnderTheRootByTheRootsNameOnly) {
    const DisplayCase& c = GetParam();
    test::TempDir dir;
    fs::create_directories(dir / "assets");
    // Its path starts with the same characters as the root's, so a plain text prefix check would
    // wrongly count it as inside. The path has to be compared folder by folder.
    fs::create_directories(dir / "assets-old");
    const Assets assets(dir / "assets");
    // The file itself is not created in any case, nor is the scenes folder, so the name has to be
    // worked out without the file being there.
    const fs::path file = dir / c.file;
    EXPECT_EQ(assets.displayName(file), c.shown.empty() ? file.generic_string() : c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssetsDisplayName,
    ::testing::Values(DisplayCase{"InScenes", "assets/scenes/Level3.json", "assets/scenes/Level3.json"},
                      DisplayCase{"NotYetWritten", "assets/templates/New.json", "assets/templates/New.json"},
                      DisplayCase{"ClimbsBackIn", "assets/scenes/../build.json", "assets/build.json"},
                      DisplayCase{"BesideTheRoot", "other.json", ""},
                      DisplayCase{"SiblingWithTheSamePrefix", "assets-old/build.json", ""},
                      DisplayCase{"ClimbsOut", "assets/../other.json", ""}),
    [](const ::testing::TestParamInfo<DisplayCase>& p) { return std::string(p.param.what); });

TEST(Assets, BuildListGivesOrderAndIndexAndLogsItsErrorsOnce) {
    test::TempDir dir;
    write(dir / "assets", "build.json", R"({"scenes": ["Menu", "Level1", 7], "extra": true})");
    Assets assets(dir / "assets");
    log::Capture capture;
    // The broken entry keeps its place, so the indices after it stay those of the file.
    EXPECT_THAT(assets.buildList(), ElementsAre("Menu", "Level1", ""));
    // The entry 7 is kept as an empty string at index 2, and a name that is not in the list gives
    // -1.
    EXPECT_EQ(assets.buildIndexOf("Level1"), 1);
    EXPECT_EQ(assets.buildIndexOf("Menu"), 0);
    EXPECT_EQ(assets.buildIndexOf("Level2"), -1);
    const std::vector<std::string> expected = {
        "assets/build.json:/extra: unknown key \"extra\" (the build list has scenes)",
        "assets/build.json:/scenes/2: expected a string, got 7"};
    EXPECT_EQ(assets.buildListErrors(), expected);
    // The list, the index and the errors have been asked for several times by now; a second read
    // would show up here as doubled lines.
    EXPECT_EQ(capture.lines(), expected) << "read once, so logged once";
}

TEST(Assets, ABuildListKeyWithALineBreakStaysOneErrorLine) {
    test::TempDir dir;
    // In a raw string the backslash and the n reach the JSON parser as an escape, so the key it
    // produces holds a real line break. The expected text below is raw as well and wants the two
    // characters back, which keeps the error on one line.
    write(dir / "assets", "build.json", R"({"scenes": ["Menu"], "a\nb": 1})");
    Assets assets(dir / "assets");
    log::Capture capture;
    (void)assets.buildList();
    const std::vector<std::string> expected = {
        R"(assets/build.json:/a\nb: unknown key "a\nb" (the build list has scenes))"};
    EXPECT_EQ(assets.buildListErrors(), expected);
}

TEST(Assets, ANewRootForgetsEverythingReadFromTheOldOne) {
    test::TempDir dir;
    write(dir / "first", "build.json", R"({"scenes": ["A"]})");
    write(dir / "first", "materials.json", R"({"Gold": {}})");
    write(dir / "first", "pictures/Coin.png", "");
    write(dir / "second", "build.json", R"({"scenes": ["B"]})");
    write(dir / "second", "materials.json", R"({"Silver": {}})");
    write(dir / "second", "pictures/Star.png", "");

    Assets assets(dir / "first");
    // The old root is questioned first on purpose: if answers are read only when asked for, a
    // switch with nothing read yet would prove nothing about forgetting.
    EXPECT_THAT(assets.buildList(), ElementsAre("A"));
    EXPECT_TRUE(assets.hasMaterial("Gold"));
    EXPECT_TRUE(assets.hasPicture("Coin"));
    assets.setRoot(dir / "second");
    EXPECT_THAT(assets.buildList(), ElementsAre("B"));
    EXPECT_FALSE(assets.hasMaterial("Gold"));
    EXPECT_TRUE(assets.hasMaterial("Silver"));
    EXPECT_FALSE(assets.hasPicture("Coin"));
    EXPECT_TRUE(assets.hasPicture("Star"));
}

TEST(Assets, KnowsMaterialAndPictureNamesOnceTheirFilesExist) {
    test::TempDir dir;
    Assets assets(dir / "assets");
    // Without the file there is nothing to check a name against, so any name is accepted instead
    // of reported as unknown.
    EXPECT_TRUE(assets.hasMaterial("Anything")) << "no materials.json yet";
    EXPECT_TRUE(assets.hasPicture("ui/Anything")) << "no pictures/ yet";

    write(dir / "assets", "materials.json", R"({"Gate": {}, "Rig": {}})");
    write(dir / "assets", "pictures/ui/Coin.png", "");
    // Sets the same folder again, so that the answers given before the files existed no longer
    // count.
    assets.setRoot(dir / "assets");
    EXPECT_TRUE(assets.hasMaterial("Gate"));
    EXPECT_FALSE(assets.hasMaterial("Gold"));
    // The picture file is empty; only its name matters here, and it is found with or without the
    // extension.
    EXPECT_TRUE(assets.hasPicture("ui/Coin"));
    EXPECT_TRUE(assets.hasPicture("ui/Coin.png"));
    EXPECT_FALSE(assets.hasPicture("Coin")) << "a picture is named by its path below pictures/";
}

TEST(Assets, APictureNameThatLeavesThePicturesFolderIsNoPictureEvenWithoutTheFolder) {
    test::TempDir dir;
    Assets assets(dir / "assets");
    // A missing folder normally means yes, so these names have to be turned down by their form,
    // before any look at the disk. The last one holds a single backslash.
    for (const char* name : {"../../etc/passwd", "/etc/passwd", "ui/../../x", "ui\\Coin"})
        EXPECT_FALSE(assets.hasPicture(name)) << name;
    EXPECT_TRUE(assets.hasPicture("ui/Anything")) << "no pictures/ yet: any plain name may come";
}

TEST(Assets, ReadsJsonByNameAndSaysWhyItCannot) {
    test::TempDir dir;
    write(dir / "assets", "good.json", R"({"a": 1})");
    write(dir / "assets", "bad.json", R"({"a": )");
    const Assets assets(dir / "assets");
    std::vector<std::string> errors;
    EXPECT_EQ(assets.readJson("good.json", errors), nlohmann::json({{"a", 1}}));
    EXPECT_THAT(errors, IsEmpty());
    // A failed read returns a discarded value and adds a line to the caller's list without
    // clearing it, which is why both failures are found there afterwards in call order.
    EXPECT_TRUE(assets.readJson("missing.json", errors).is_discarded());
    EXPECT_TRUE(assets.readJson("bad.json", errors).is_discarded());
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_EQ(errors[0], "assets/missing.json: cannot be read");
    EXPECT_THAT(errors[1], StartsWith("assets/bad.json: invalid JSON: parse error at line 1"));
}

TEST(Assets, NamesStayBelowTheirFolder) {
    // Dots inside a name are fine; a step up is not, even after a folder: "a/../../b" goes one
    // level down and two up, so it ends outside.
    for (const char* good : {"Level1", "effects/Arrow", "a.b"}) EXPECT_TRUE(Assets::validName(good)) << good;
    for (const char* bad : {"", "/etc/passwd", "..", "../scenes/Start", "a/../../b", "a\\b"})
        EXPECT_FALSE(Assets::validName(bad)) << bad;
}

}  // namespace
}  // namespace ys
