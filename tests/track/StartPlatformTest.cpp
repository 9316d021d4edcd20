/*
 * Checks what the start area's holder does on loading and what its layout method does when called.
 * Loading the scene must already have set the layers, so no test here runs a frame. The layout
 * tests fetch the holder with holderOf, call the method through layOut, and compare the children
 * with a count taken beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/scene/FieldTable.h"
#include "support/GameWorld.h"
#include "track/StartPlatform.h"

namespace ys {
namespace {

using test::GameWorld;

/// Lays the row out as a designer's button or tool would: by the method's name.
void layOut(StartPlatform& holder) {
    const MethodEntry* method = FieldTable::of<StartPlatform>().findMethod("InstantiatePlatforms");
    ASSERT_NE(method, nullptr);
    method->invoke(holder);
}

StartPlatform& holderOf(GameWorld& game) {
    auto* holder = game.object("Start").getComponent<StartPlatform>();
    // Throws instead of asserting: a function that returns a reference can't use a fatal
    // assertion, and there would be nothing to return.
    if (holder == nullptr) throw test::MissingInScene("the start area has no StartPlatform");
    return *holder;
}

TEST(StartPlatform, HolderAndActiveObjectsBelowGoOnTheStartLayerInactiveOnesKeepTheirs) {
    GameWorld game;
    game.load("StartArea");
    const struct {
        const char* path;
        int layer;
    } cases[] = {
        {"Start", 7},       {"Start/Pad", 7},         {"Start/Pad/Stripe", 7},
        {"Start/Spare", 2}, {"Start/Spare/Under", 2}, {"Beside", 1},
    };
    // The layer reaches below direct children, as Stripe shows, but not out to the neighbour
    // Beside, which stays on 1.
    for (const auto& c : cases) EXPECT_EQ(game.object(c.path).layer(), c.layer) << c.path;
    EXPECT_NE(game.object("Start").getComponent<GravityController>(), nullptr);
}

TEST(StartPlatform, RowOfThreeStandsFourApartOnWorldZTurnedAsTheHolder) {
    GameWorld game;
    game.load("StartArea");
    StartPlatform& holder = holderOf(game);
    SceneObject& start = holder.object();
    const std::size_t before = start.childCount();

    layOut(holder);

    // New pieces are appended after the children the scene already had, so piece i is child before
    // + i. The check is fatal because the loop would otherwise index past the end.
    ASSERT_EQ(start.childCount(), before + 3);
    const Quat holderRotation = start.transform().rotation();
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Platform" + std::to_string(i + 1);
        SCOPED_TRACE(name);
        SceneObject& piece = start.child(before + static_cast<std::size_t>(i));
        EXPECT_EQ(piece.name(), name);
        EXPECT_EQ(piece.parent(), &start);
        const Vec3 at = piece.transform().position();
        EXPECT_NEAR(at.x, 1.0f, 1e-4f);
        EXPECT_NEAR(at.y, 0.0f, 1e-4f);
        // The first piece stands at the row's origin, so the three are at z 10, 14 and 18.
        EXPECT_NEAR(at.z, 10.0f + 4.0f * static_cast<float>(i), 1e-4f);
        const Quat q = piece.transform().rotation();
        // A quaternion and its negative describe the same turn, so a dot product of -1 is as good
        // as 1.
        EXPECT_NEAR(std::abs(glm::dot(q, holderRotation)), 1.0f, 1e-4f);
        // The holder turns a quarter about y, so the piece's own x axis points along world -z.
        const Vec3 edge = piece.findChild("Edge")->transform().position();
        EXPECT_NEAR(edge.x, 1.0f, 1e-4f);
        EXPECT_NEAR(edge.z, at.z - 1.0f, 1e-4f);
        // Laying out is not loading: the piece keeps its template's layer.
        EXPECT_EQ(piece.layer(), 4);
    }
}

TEST(StartPlatform, NoneOrNegativeAmountLaysOutNothing) {
    for (const int amount : {0, -1, -5}) {
        SCOPED_TRACE(amount);
        GameWorld game;
        game.load("StartArea");
        StartPlatform& holder = holderOf(game);
        const std::size_t before = holder.object().childCount();
        const std::size_t roots = game.world.roots().size();
        // Changed after loading, so the layout has to read the amount when it is called.
        holder.platformAmount = amount;
        layOut(holder);
        EXPECT_EQ(holder.object().childCount(), before);
        // The root count would catch a piece that was created but never put under the holder,
        // which the child count alone would miss.
        EXPECT_EQ(game.world.roots().size(), roots);
    }
}

}  // namespace
}  // namespace ys
