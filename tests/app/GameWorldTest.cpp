#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

// A path mistyped in a test, or an object renamed in a fixture level, fails that test and
// stops it; reading on through a null object would take the whole test executable down.
TEST(GameWorldFixture, AMissingObjectOrTextFailsTheTestInsteadOfCrashing) {
    GameWorld g;
    g.load();
    const struct {
        const char* path;
        bool wantsText;
    } cases[] = {{"Canvas/Start/Nowhere", false},
                 {"Nowhere", false},
                 {"Nowhere/Coincount", false},
                 {"Canvas/Start/Nowhere", true},
                 {"Canvas/Start", true}};
    for (const auto& c : cases) {
        bool stopped = false;
        EXPECT_NONFATAL_FAILURE(
            {
                try {
                    if (c.wantsText) {
                        (void)g.text(c.path);
                    } else {
                        (void)g.object(c.path);
                    }
                } catch (const test::MissingInScene&) {
                    stopped = true;
                }
            },
            c.path);
        EXPECT_TRUE(stopped) << c.path;
    }
    EXPECT_EQ(g.text("Canvas/Start/Coincount"), "0") << "objects that are there are still found";
}

TEST(GameWorldFixture, NoLevelControllerOrRigBeforeALevelIsLoadedFailsTheTest) {
    GameWorld g;
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW((void)g.level(), test::MissingInScene), "level controller");
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW((void)g.rig(), test::MissingInScene), "rig");
}

}  // namespace
}  // namespace ys
