#include <gtest/gtest.h>

#include <set>

#include "platform/tween/EaseNames.h"

namespace ys {
namespace {

// Scene files and code must agree on every easing's name; a new easing left out of the scene
// table would be unusable in templates.
TEST(EaseNames, SceneTableNamesEveryEasingAsTheCodeDoes) {
    std::set<Ease> seen;
    for (const auto& [value, name] : EnumNames<Ease>::names) {
        EXPECT_EQ(easeName(value), name);
        bool ok = false;
        EXPECT_EQ(parseEase(name, ok), value);
        EXPECT_TRUE(ok);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(Ease::InOutBounce) + 1);
}

}  // namespace
}  // namespace ys
