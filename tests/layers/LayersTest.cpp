/*
 * Holds the quoted includes under src/ against the table of layers in doc/extending.md, and tests
 * the checker that does it. The tests of the real sources parse the table anew through
 * shippedTable and ask layerViolations or reachableFrom about it, while the angle-bracket includes
 * of platform/core, which the table does not cover, are scanned directly. The checker itself is
 * tried on tables written in the test and, through TinyTree, on a small source tree in a temporary
 * folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "layers/LayerCheck.h"
#include "support/TempDir.h"

namespace ys::test {
namespace {

const std::filesystem::path kSource = YEARSHOT_SOURCE_DIR;

// A file that cannot be opened gives an empty text and so an empty table, over which a loop checks
// nothing. The first test therefore asserts a known row.
LayerTable shippedTable() {
    std::ifstream in(kSource / "doc" / "extending.md");
    std::ostringstream text;
    text << in.rdbuf();
    return parseLayerTable(text.str());
}

TEST(Layers, EveryIncludeUnderSrcFollowsTheTableInTheDocs) {
    const LayerTable table = shippedTable();
    ASSERT_TRUE(table.count("platform/core")) << "doc/extending.md lost its table of layers";
    EXPECT_THAT(layerViolations(kSource / "src", table), ::testing::IsEmpty());
}

TEST(Layers, TheEngineLayerMayIncludeNothingOfTheGameOrTheApp) {
    for (const auto& [folder, allowed] : shippedTable()) {
        if (folder.rfind("platform", 0) != 0) continue;
        for (const std::string& to : allowed)
            EXPECT_EQ(to.rfind("platform", 0), 0u) << folder << " is allowed " << to;
    }
}

TEST(LayerTable, ACycleIsFoundThroughAWildcard) {
    const LayerTable table = parseLayerTable(
        "| folder | may include |\n|---|---|\n| `p/a` | `p/b` |\n| `p/b` | `p/*` |\n| `q` | `p/*` |\n");
    EXPECT_TRUE(reachableFrom(table, "p/a").count("p/a"));
    EXPECT_FALSE(reachableFrom(table, "q").count("q"));
}

TEST(Layers, TheEngineFoldersStackWithoutACycle) {
    const LayerTable table = shippedTable();
    for (const auto& [folder, allowed] : table) {
        if (folder.rfind("platform", 0) != 0) continue;
        // The walk does not count its starting folder until an edge leads back to it, so finding
        // it means a cycle. A row that allows its own folder counts as one too.
        EXPECT_FALSE(reachableFrom(table, folder).count(folder)) << folder << " can reach itself";
    }
}

TEST(Layers, CoreUsesOnlyTheStandardLibraryAndGlm) {
    const std::regex system(R"re(^\s*#\s*include\s*<([^>]+)>)re");
    for (const auto& entry : std::filesystem::directory_iterator(kSource / "src" / "platform" / "core")) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, system)) continue;
            const std::string header = m[1];
            // Standard headers such as <vector> have neither a slash nor a dot. <stdio.h> and
            // <sys/stat.h> therefore fail, and glm passes by its folder.
            const bool standard =
                header.find('/') == std::string::npos && header.find('.') == std::string::npos;
            EXPECT_TRUE(standard || header.rfind("glm/", 0) == 0)
                << entry.path().filename().string() << " includes <" << header << ">";
        }
    }
}

/// A tree of three folders, the engine's two layers below a game folder.
class TinyTree : public ::testing::Test {
  protected:
    // One legal chain, rig to scene to core, so a violation found later comes from the file a test
    // adds.
    TinyTree() {
        write("platform/core/Object.h", "#pragma once\n#include <vector>\n");
        write("platform/scene/Loader.h", "#pragma once\n#include \"platform/core/Object.h\"\n");
        write("rig/Gun.h", "#pragma once\n#include \"platform/scene/Loader.h\"\n");
    }
    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((dir.path() / path).parent_path());
        writeFile(dir.path() / path, text);
    }
    // "nothing of ours" has no backticks, so core gets a row with an empty set: known, but allowed
    // nothing.
    static LayerTable table() {
        return parseLayerTable(
            "Intro.\n\n| folder | may include |\n|---|---|\n"
            "| `platform/core` | nothing of ours |\n"
            "| `platform/scene` | `platform/core` |\n"
            "| `rig` | every folder of the engine, `platform/*` |\n\nAfter the table.\n");
    }
    TempDir dir;
};

TEST_F(TinyTree, AllowedIncludesPassAndAWildcardAllowsEveryFolderBelowIt) {
    EXPECT_THAT(layerViolations(dir.path(), table()), ::testing::IsEmpty());
}

TEST_F(TinyTree, EachForbiddenIncludeIsNamedWithItsLine) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"an engine file includes a game header", "platform/scene/Bad.h",
         "#pragma once\n\n#include \"rig/Gun.h\"\n",
         "platform/scene/Bad.h:3: platform/scene may not include rig/Gun.h"},
        {"a lower folder includes a higher one", "platform/core/Bad.h",
         "#include \"platform/scene/Loader.h\"\n",
         "platform/core/Bad.h:1: platform/core may not include platform/scene/Loader.h"},
        {"a new folder without a row", "shop/Shop.h", "#pragma once\n",
         "shop/Shop.h: its folder has no row in the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case's file is removed again, because ElementsAre accepts exactly one violation.
        // The emptied shop folder stays behind unreported, as the checker looks at files.
        write(c.file, c.text);
        EXPECT_THAT(layerViolations(dir.path(), table()), ::testing::ElementsAre(c.expected));
        std::filesystem::remove(dir.path() / c.file);
    }
}

TEST_F(TinyTree, LibraryHeadersAndNeighboursAreNotEdges) {
    // "Object.h" is looked up from the root, not beside Near.h, and is not found there. The
    // angle-bracket include never matches the checker's pattern.
    write("platform/core/Near.h",
          "#include \"Object.h\"\n#include \"nlohmann/json.hpp\"\n#include <glm/glm.hpp>\n");
    EXPECT_THAT(layerViolations(dir.path(), table()), ::testing::IsEmpty());
}

TEST(LayerTable, ReadsOnlyTheTableUnderItsHeading) {
    // The row of `x` comes before the heading and the blank line ends the table before `z`. The
    // dash in the row of `b` yields an empty set, not a missing row.
    const LayerTable table = parseLayerTable(
        "| `x` | `y` |\n\n| folder | may include |\n|---|---|\n| `a` | `b` and `c` |\n| `b` | — |\n\n| `z` | "
        "`a` |\n");
    EXPECT_THAT(table, ::testing::ElementsAre(::testing::Pair("a", ::testing::ElementsAre("b", "c")),
                                              ::testing::Pair("b", ::testing::IsEmpty())));
}

}  // namespace
}  // namespace ys::test
