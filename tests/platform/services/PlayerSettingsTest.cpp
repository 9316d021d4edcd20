/*
 * Reads and writes the two player settings, haptics and reduced motion, through a Store. They have
 * opposite defaults, so writing the same bad value under both keys shows that each falls back to
 * its own. One test uses a file on disk to show that the values outlast the Store that wrote them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/data/Store.h"
#include "platform/services/PlayerSettings.h"
#include "support/TempDir.h"

namespace ys {
namespace {

TEST(PlayerSettings, AFirstStartHasHapticsOnAndMotionInFull) {
    const auto store = Store::openInMemory();
    EXPECT_TRUE(hapticsOn(*store));
    EXPECT_FALSE(reducedMotion(*store));
}

TEST(PlayerSettings, OnlyZeroAndOneAreReadAndAnythingElseGivesTheDefault) {
    const struct {
        const char* what;
        // Writes the value under whichever key it is given, so one case covers both settings. For
        // example, 2 is no valid switch and gives haptics on and motion not reduced.
        std::function<void(Store&, std::string_view)> write;
        bool haptics, reduced;
    } cases[] = {
        {"0", [](Store& s, std::string_view k) { s.setInt(k, 0); }, false, false},
        {"1", [](Store& s, std::string_view k) { s.setInt(k, 1); }, true, true},
        {"2", [](Store& s, std::string_view k) { s.setInt(k, 2); }, true, false},
        {"-1", [](Store& s, std::string_view k) { s.setInt(k, -1); }, true, false},
        {"the float 0", [](Store& s, std::string_view k) { s.setFloat(k, 0.0f); }, true, false},
        {"the float 1", [](Store& s, std::string_view k) { s.setFloat(k, 1.0f); }, true, false},
        {"the text \"0\"", [](Store& s, std::string_view k) { s.setString(k, "0"); }, true, false},
        {"the text \"1\"", [](Store& s, std::string_view k) { s.setString(k, "1"); }, true, false},
    };
    for (const auto& c : cases) {
        const auto store = Store::openInMemory();
        c.write(*store, kHapticsKey);
        c.write(*store, kReducedMotionKey);
        EXPECT_EQ(hapticsOn(*store), c.haptics) << "haptics stored as " << c.what;
        EXPECT_EQ(reducedMotion(*store), c.reduced) << "reduced motion stored as " << c.what;
    }
}

TEST(PlayerSettings, BothAreWrittenAsIntsAndSurviveAReopen) {
    test::TempDir dir;
    {
        // The inner scope closes the first Store before the file is opened again.
        const auto store = Store::open(dir / "store.db");
        setHapticsOn(*store, false);
        setReducedMotion(*store, true);
    }
    const auto reopened = Store::open(dir / "store.db");
    EXPECT_FALSE(hapticsOn(*reopened));
    EXPECT_TRUE(reducedMotion(*reopened));
    // The fallback of -1 tells a stored 0 from a missing value, which would come back as -1.
    EXPECT_EQ(reopened->getInt(kHapticsKey, -1), 0);
    EXPECT_EQ(reopened->getInt(kReducedMotionKey, -1), 1);

    // Now the opposite values, so that each setting has been written both ways.
    setHapticsOn(*reopened, true);
    setReducedMotion(*reopened, false);
    EXPECT_TRUE(hapticsOn(*reopened));
    EXPECT_FALSE(reducedMotion(*reopened));
}

}  // namespace
}  // namespace ys
