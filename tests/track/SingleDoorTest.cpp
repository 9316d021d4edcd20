/*
 * Builds doors in code, steps a test world frame by frame and reads back the label, unit line,
 * gate material and position the door gave itself. Door assembles a detached object tree from a
 * DoorSetup and hands it to the world last, so the component's start-up sees its fields and
 * children complete. The table-driven tests make a new GameWorld for each case, so nothing carries
 * over from one to the next. The sliding tests count frames exactly, which ties them to the
 * world's fixed frame length. The last test loads a scene instead of using Door.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "support/GameWorld.h"
#include "track/SingleDoor.h"

namespace ys {
namespace {

using test::GameWorld;

/// How a door is set up in the scene.
struct DoorSetup {
    DoorType type = DoorType::Multiply;
    int number = 2;
    bool month = false;
    bool gunDoor = false;
    bool singleYearDoor = false;
    bool dontMove = false;
    float x = 0.0f;
};

/// A door built as a scene file would build it: panel, value label first, unit line, year line.
struct Door {
    // Both pointers are non-owning: the world owns the tree once addRoot has taken it. A Door must
    // therefore not be used after its world is gone, which is why the tests declare the GameWorld
    // first.
    SingleDoor* door = nullptr;
    SceneObject* object = nullptr;

    Door(World& world, const DoorSetup& setup) {
        auto root = world.newDetachedObject("Door");
        root->setTag("Door");
        root->transform().setPosition(Vec3(setup.x, 0.0f, 10.0f));
        auto panel = world.newDetachedObject("Panel");
        panel->addComponent<MeshRenderer>();
        auto value = world.newDetachedObject("Value");
        value->addComponent<Text>();
        auto unit = world.newDetachedObject("Unit");
        Text& unitText = unit->addComponent<Text>();
        auto year = world.newDetachedObject("Year");
        Text& yearText = year->addComponent<Text>();
        // The year line starts hidden, so finding it active later shows that the door itself
        // switched it on.
        year->setActive(false);

        // The fields are filled in while the tree is still detached. startX is already expected
        // right after construction, before any frame, so the door reads its setup when it joins
        // the world; fields set after addRoot would come too late for that.
        door = &root->addComponent<SingleDoor>();
        door->doorType = setup.type;
        door->yearAddInt = setup.number;
        door->month = setup.month;
        door->gunDoor = setup.gunDoor;
        door->singleYearDoor = setup.singleYearDoor;
        door->dontMove = setup.dontMove;
        // The panel, unit line and year line are handed over as pointers, but the value label is
        // not, so the door has to find that one among its children. Moving the smart pointers
        // below hands over ownership without relocating the objects, so these addresses stay good.
        door->door = panel.get();
        door->IntervalText = &unitText;
        door->yearText = &yearText;
        root->adoptChild(std::move(panel));
        root->adoptChild(std::move(value));
        root->adoptChild(std::move(unit));
        root->adoptChild(std::move(year));
        object = &world.addRoot(std::move(root));
    }
    std::string label() const { return object->findChild("Value")->getComponent<Text>()->text; }
    const Text& unit() const { return *object->findChild("Unit")->getComponent<Text>(); }
    float x() const { return object->transform().position().x; }
};

TEST(DoorLabels, EachKindShowsItsSignNumberUnitAndGateMaterial) {
    // The sign goes in front of the number as it stands, hence "+-3" for an Add door of -3. A
    // weapon door does not show the number it was given: 7 comes out as X3. The divide label is
    // split into two literals because a hex escape takes in every hex digit after it and would
    // swallow the 3.
    const struct {
        DoorSetup setup;
        const char* label;
        const char* unit;
        bool correct;
    } cases[] = {
        {{DoorType::Multiply, 2}, "X2", "Years", true},
        {{DoorType::Divide, 3},
         "\xC3\xB7"
         "3",
         "Years",
         false},
        {{DoorType::Add, 5}, "+5", "Years", true},
        {{DoorType::Substract, 4}, "-4", "Years", false},
        {{DoorType::Add, -3}, "+-3", "Years", true},
        {{DoorType::Add, 6, true}, "+6", "Months", true},
        {{DoorType::Multiply, 2, true}, "X2", "Months", true},
        {{DoorType::GunAmountDoor, 7}, "X3", "Weapon", true},
    };
    for (const auto& c : cases) {
        GameWorld g;
        Door d(g.world, c.setup);
        g.world.runFrame();
        EXPECT_EQ(d.label(), c.label);
        EXPECT_EQ(d.unit().text, c.unit) << c.label;
        EXPECT_EQ(d.door->correct, c.correct) << c.label;
        const Material* gate = MaterialLibrary::of(g.world).find(c.correct ? "Gate 1" : "Gate");
        // Compares addresses, not contents: the panel must use the library's own material object.
        // A material missing from the library gives null, which can't equal the address of a
        // reference, so that fails too.
        EXPECT_EQ(&d.door->door->getComponent<MeshRenderer>()->sharedMaterial(), gate) << c.label;
    }
}

TEST(DoorLabels, ANumberOfZeroCountsAsOne) {
    const struct {
        DoorType type;
        const char* label;
    } cases[] = {{DoorType::Multiply, "X1"},
                 {DoorType::Divide,
                  "\xC3\xB7"
                  "1"},
                 {DoorType::Add, "+1"},
                 {DoorType::Substract, "-1"}};
    for (const auto& c : cases) {
        GameWorld g;
        Door d(g.world, {c.type, 0});
        g.world.runFrame();
        EXPECT_EQ(d.label(), c.label);
        // The 1 is written back to the field and not just shown, so later readers of yearAddInt
        // never meet the 0.
        EXPECT_EQ(d.door->yearAddInt, 1);
    }
}

TEST(DoorLabels, AWeaponDoorAlwaysBringsOutBothCompanions) {
    GameWorld g;
    Door d(g.world, {DoorType::GunAmountDoor, 5});
    // Set after the door has joined the world, so the change from 4 to 1 has to happen during the
    // first frame.
    d.door->multiAmountGun = 4;
    g.world.runFrame();
    EXPECT_EQ(d.door->multiAmountGun, 1);
    EXPECT_TRUE(d.door->gunDoor);
    EXPECT_FLOAT_EQ(d.unit().fontSize, 1.3f);
    g.world.runFor(2.0);
    EXPECT_EQ(d.x(), 0.0f) << "set to a weapon door after the slide was decided, so it stands";
}

TEST(SlidingDoor, SwingsToTheMirrorOfItsPlaceAndBack) {
    GameWorld g;
    // An Add door slides only with gunDoor or singleYearDoor set, so the flag is needed here.
    // Starting at 2 gives a mirror place of -2 and a path of 4 units.
    Door d(g.world, {.type = DoorType::Add, .number = 5, .gunDoor = true, .x = 2.0f});
    EXPECT_FLOAT_EQ(d.door->startX, 2.0f);
    g.world.runFrames(45);
    EXPECT_LT(d.x(), 0.0f) << "past the centre line half-way through (the slide starts fast)";
    EXPECT_GT(d.x(), -2.0f);
    // The slide starts moving in frame 2, so frame 46 is half its 1.5 s: OutQuad has covered
    // three quarters of the 4 units. A shorter slide would be at its end already.
    g.world.runFrame();
    EXPECT_NEAR(d.x(), -1.0f, 1e-3f);
    // Frame 91 in all: one frame of waiting and 90 of movement, which ends the slide at 2 - 4 =
    // -2.
    g.world.runFrames(45);  // the first frame's wait plus 1.5 s
    EXPECT_NEAR(d.x(), -2.0f, 1e-4f);
    // The swing back waits a frame too, then crosses in another 1.5 s.
    g.world.runFrames(46);
    // One waiting frame and 45 moving ones make half of the way back: three quarters of 4 units is
    // 3, and -2 + 3 = 1.
    EXPECT_NEAR(d.x(), 1.0f, 1e-3f);
    g.world.runFrames(45);
    EXPECT_NEAR(d.x(), 2.0f, 1e-4f);
}

TEST(SlidingDoor, StandsStillAtTheCentreOrWhenToldNotToMove) {
    const struct {
        DoorSetup setup;
        const char* what;
    } cases[] = {{{.type = DoorType::Add, .gunDoor = true, .x = 0.0f}, "at the centre"},
                 {{.type = DoorType::Add, .gunDoor = true, .dontMove = true, .x = 2.0f}, "dontMove"},
                 {{.type = DoorType::Add, .singleYearDoor = true, .dontMove = true, .x = -1.5f},
                  "year door, dontMove"},
                 {{.type = DoorType::Add, .x = 2.0f}, "not a sliding door"}};
    for (const auto& c : cases) {
        GameWorld g;
        Door d(g.world, c.setup);
        // Longer than one whole slide of 1.5 s, and not a full there-and-back, so a door that did
        // move would not be back at its start.
        g.world.runFor(2.0);
        EXPECT_EQ(d.x(), c.setup.x) << c.what;
        const bool candidate = c.setup.gunDoor || c.setup.singleYearDoor;
        // startX is recorded for a door of a sliding kind even when dontMove holds it still. A
        // door with neither flag keeps the default 0, although it stands at 2.
        EXPECT_EQ(d.door->startX, candidate ? c.setup.x : 0.0f) << c.what;
        EXPECT_EQ(d.object->findChild("Year")->activeSelf(), c.setup.singleYearDoor) << c.what;
    }
}

TEST(DoorPair, HolderListsItsActiveDoorsInHierarchyOrder) {
    GameWorld g;
    g.load("Doors");
    const auto* pair = g.object("Pair").getComponent<DoorParentScript>();
    // An assertion that ends the test, because indexing a shorter list below would be undefined.
    // No frame is run first: loading the scene alone must fill the list.
    ASSERT_EQ(pair->doorsInside.size(), 2u);
    EXPECT_EQ(pair->doorsInside[0]->object().name(), "Left");
    EXPECT_EQ(pair->doorsInside[1]->object().name(), "Right");
}

}  // namespace
}  // namespace ys
