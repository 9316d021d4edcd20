/*
 * Checks how templates turn into objects: what an override changes, where paths lead, how
 * templates nest and what a broken or unknown one gives. Some tests load the Doors scene, whose
 * Left and Right are two uses of one template; the others take a template from findTemplate and
 * instantiate it straight into the world. The copies are compared with each other, since a value
 * leaking from one into the template would show up in the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SceneTestComponents.h"
#include "platform/core/Log.h"
#include "platform/scene/Template.h"

namespace ys {
namespace {

using test::Counter;
using test::Door;
using ::testing::ElementsAre;

// True when each axis differs by less than 0.0001, which absorbs float rounding: 2.00005 matches
// 2, 2.001 does not.
bool near(const Vec3& a, const Vec3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-4f)));
}

TEST(SceneTemplate, OverridesChangeRootFieldsAndChildPropertiesOfOneUseOnly) {
    test::FixtureWorld fixture;
    ASSERT_TRUE(fixture.scenes().loadScene("Doors"));
    SceneObject* left = fixture.world.find("Left");
    SceneObject* right = fixture.world.find("Right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);

    // The use's own properties replace the template root's; the rest of the root stays.
    EXPECT_TRUE(near(left->transform().localPosition(), Vec3(-2, 0, 0)));
    EXPECT_EQ(left->tag(), "Door");
    EXPECT_EQ(left->getComponent<Door>()->number, 5);
    // Right keeps the template's 1, so Left's 5 changed neither the template nor its other use.
    EXPECT_EQ(right->getComponent<Door>()->number, 1);

    SceneObject* leftPanel = left->findChild("Panel");
    SceneObject* rightPanel = right->findChild("Panel");
    EXPECT_FALSE(leftPanel->activeSelf());
    EXPECT_TRUE(near(leftPanel->transform().localPosition(), Vec3(0, 2, 0)));
    EXPECT_TRUE(rightPanel->activeSelf());
    EXPECT_TRUE(near(rightPanel->transform().localPosition(), Vec3(0, 1, 0)));
}

TEST(SceneTemplate, PathsResolveWithinTheFileWhereTheyAreWritten) {
    test::FixtureWorld fixture;
    ASSERT_TRUE(fixture.scenes().loadScene("Doors"));
    SceneObject* left = fixture.world.find("Left");
    SceneObject* right = fixture.world.find("Right");
    // "Panel" in the template file means each copy's own panel...
    EXPECT_EQ(left->getComponent<Door>()->panel, left->findChild("Panel"));
    EXPECT_EQ(right->getComponent<Door>()->panel, right->findChild("Panel"));
    // The first entry is the copy's own root, and the second goes two levels down inside the same
    // copy.
    EXPECT_THAT(right->getComponent<Door>()->parts, ElementsAre(right, right->findChild("Panel/Label")));
    // ...while "Right/Panel" in the scene's override starts at the scene's roots.
    EXPECT_EQ(left->getComponent<Door>()->counter, right->findChild("Panel")->getComponent<Counter>());
    // Right has the same Counter by the template's own path, so after Left's override both Doors
    // share it.
    EXPECT_EQ(right->getComponent<Door>()->counter, right->findChild("Panel")->getComponent<Counter>());
}

TEST(SceneTemplate, TemplatesInsideTemplatesKeepTheirOwnReferences) {
    test::FixtureWorld fixture;
    const Template* pair = fixture.scenes().findTemplate("DoorPair");
    ASSERT_NE(pair, nullptr);
    SceneObject& copy = pair->instantiate(fixture.world);
    SceneObject* a = copy.findChild("A");
    SceneObject* b = copy.findChild("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getComponent<Door>()->number, 2);
    EXPECT_EQ(b->getComponent<Door>()->number, 1);
    EXPECT_EQ(a->getComponent<Door>()->panel, a->findChild("Panel"));
    // The Door on the outer root reaches into the nested copy B, while A's Door above stays within
    // A.
    EXPECT_EQ(copy.getComponent<Door>()->panel, b->findChild("Panel"));
    EXPECT_TRUE(near(b->transform().localPosition(), Vec3(3, 0, 0)));
}

TEST(SceneTemplate, EachInstanceIsAFreshLiveCopy) {
    test::FixtureWorld fixture;
    const Template* door = fixture.scenes().findTemplate("Door");
    ASSERT_NE(door, nullptr);
    // A second lookup returns the same Template, so a pointer to it can be compared and reused.
    EXPECT_EQ(fixture.scenes().findTemplate("Door"), door);

    SceneObject& first = door->instantiate(fixture.world);
    // Written to the first copy only; the second must still read 1 below.
    first.getComponent<Door>()->number = 99;
    SceneObject& parent = fixture.world.createObject("Parent");
    parent.transform().setLocalPosition(Vec3(10, 0, 0));
    parent.transform().setLocalEulerAngles(Vec3(0, 90, 0));
    // Position and rotation are meant in world space. The parent sits at x = 10 and is turned 90
    // degrees about y, so (1, 2, 3) taken as local would land at x = 13 or 7, not at 1.
    SceneObject& second =
        door->instantiate(fixture.world, Vec3(1, 2, 3), quatFromEuler(Vec3(0, 45, 0)), &parent);

    EXPECT_EQ(second.getComponent<Door>()->number, 1);
    EXPECT_EQ(second.getComponent<Door>()->panel, second.findChild("Panel"));
    EXPECT_EQ(second.parent(), &parent);
    EXPECT_TRUE(near(second.transform().position(), Vec3(1, 2, 3)));
    // A quaternion and its negative are the same turn, so the sign of the dot product is dropped.
    // Above 0.9999 the two rotations differ by less than about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(second.transform().rotation(), quatFromEuler(Vec3(0, 45, 0)))), 0.9999f);
    // Both copies went live: their Counters' `created` ran.
    EXPECT_THAT(test::journal(), ElementsAre("Panel:created", "Panel:created"));
}

TEST(SceneTemplate, BrokenTemplateGivesAnEmptyObjectAndLogsItsErrorsOnce) {
    test::FixtureWorld fixture;
    log::Capture capture;
    const Template* cracked = fixture.scenes().findTemplate("Cracked");
    // A file with errors still gives a Template, unlike an unknown name, so callers tell the two
    // apart by broken().
    ASSERT_NE(cracked, nullptr);

    SceneObject& first = cracked->instantiate(fixture.world);
    SceneObject& second = cracked->instantiate(fixture.world);
    // Nothing is built in part: each copy has the template's name but no components and no
    // children, and is still a real object to hold.
    for (SceneObject* copy : {&first, &second}) {
        EXPECT_EQ(copy->name(), "Cracked");
        EXPECT_TRUE(copy->components().empty());
        EXPECT_EQ(copy->childCount(), 0u);
    }
    EXPECT_TRUE(cracked->broken());
    // Two copies were made, yet the message appears once.
    EXPECT_EQ(capture.count(
                  "scene/templates/Cracked.json:/components/0/presses: expected an integer, got \"many\""),
              1);
}

TEST(SceneTemplate, UnknownTemplateIsNull) {
    test::FixtureWorld fixture;
    EXPECT_EQ(fixture.scenes().findTemplate("NoSuchThing"), nullptr);
    // A name that climbs out of the templates folder gives null as well, even though
    // scenes/Start.json exists.
    EXPECT_EQ(fixture.scenes().findTemplate("../scenes/Start"), nullptr);
}

}  // namespace
}  // namespace ys
