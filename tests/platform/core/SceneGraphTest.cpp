/*
 * Checks a scene hierarchy through its public calls: placement, activity, look-ups, order,
 * revisions and destruction. Tests build a small tree in a graph of their own, change it through
 * one object and then read others, because a change to a parent has to show in what its
 * descendants report. Several ask the same question before and after a change, so that a
 * remembered answer which was not refreshed fails. The graph owns its objects and hands out
 * references; a detached object belongs to a unique_ptr until it is adopted or added.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/core/SceneGraph.h"
#include "platform/core/TestComponents.h"

namespace ys {
namespace {

// Carries a number so that a look-up test can tell which instance it was given.
struct Marker : Component {
    int value = 0;
};
struct OtherMarker : Component {};

// Uses an absolute tolerance because turns through quaternions leave rounding: the cosine of 90
// degrees is not exactly 0 in float. The expectations are non-fatal, so one wrong coordinate does
// not hide the others.
void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(Transform, WorldValuesFollowTheParentChain) {
    SceneGraph world;
    SceneObject& parent = world.createObject("parent");
    SceneObject& child = world.createObject("child", &parent);
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 0, 1});

    // Local +z of a parent turned 90 degrees about y points along world +x; scale doubles it.
    expectNear(child.transform().position(), {12, 0, 0});
    // The world setter works back through the parent: (10, 4, 0) less the parent's (10, 0, 0) is
    // (0, 4, 0), the turn about y leaves that alone, and the scale of 2 halves it to (0, 2, 0).
    child.transform().setPosition({10, 4, 0});
    expectNear(child.transform().localPosition(), {0, 2, 0});
    expectNear(child.transform().eulerAngles(), {0, 90, 0});
    expectNear(child.transform().lossyScale(), {2, 2, 2});
}

TEST(Transform, EulerAnglesApplyZThenXThenY) {
    // A point on +x turned 90 about z goes to +y; then 90 about x takes +y to +z; then 90 about
    // y takes +z to +x. Any other order ends elsewhere.
    const Vec3 p = quatFromEuler({90, 90, 90}) * Vec3(1, 0, 0);
    expectNear(p, {1, 0, 0});
    // Without the turn about y the same point stops at +z, which shows that y comes last.
    const Vec3 q = quatFromEuler({90, 0, 90}) * Vec3(1, 0, 0);
    expectNear(q, {0, 0, 1});
}

TEST(Transform, EulerRoundTrip) {
    // Takes in angles past 180 and a half turn about y. The angles read back may differ from those
    // put in while the rotation is the same, so rotations are compared, not angles.
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 5, 270}, {0, 180, 0}, {45, 300, 15}};
    for (const Vec3& e : cases) {
        const Quat q = quatFromEuler(e);
        const Quat back = quatFromEuler(eulerFromQuat(q));
        // q and -q are the same rotation, so a dot product of 1 or -1 both mean agreement.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // A negative angle is read back as its positive equivalent: -10 + 360 = 350.
    expectNear(eulerFromQuat(quatFromEuler({-10, 0, 0})), {350, 0, 0});
}

TEST(SceneGraph, ReparentKeepsWorldPlacementOrLocalValues) {
    SceneGraph world;
    SceneObject& a = world.createObject("a");
    SceneObject& b = world.createObject("b");
    SceneObject& c = world.createObject("c");
    a.transform().setPosition({5, 0, 0});
    c.transform().setPosition({1, 1, 1});
    // By default the world position is kept and the local one is worked out anew: 1 - 5 = -4 on x.
    c.setParent(&a);
    expectNear(c.transform().position(), {1, 1, 1});
    expectNear(c.transform().localPosition(), {-4, 1, 1});
    // With false the local values are kept instead; b sits at the origin, so the world position
    // becomes (-4, 1, 1).
    c.setParent(&b, false);
    expectNear(c.transform().localPosition(), {-4, 1, 1});
    EXPECT_EQ(c.parent(), &b);
    EXPECT_EQ(a.childCount(), 0u);
    // A null parent makes the object a root, placed behind the existing ones.
    c.setParent(nullptr);
    EXPECT_EQ(world.roots().back().get(), &c);

    // Once a is below b, putting b below a would close a loop without a root. The refusal leaves
    // b's parent as it was, null.
    a.setParent(&b);
    b.setParent(&a);  // would be a cycle: refused
    EXPECT_EQ(b.parent(), nullptr);
}

TEST(SceneGraph, ActiveInHierarchyAndChildOrder) {
    SceneGraph world;
    SceneObject& root = world.createObject("root");
    SceneObject& first = world.createObject("first", &root);
    SceneObject& second = world.createObject("second", &root);
    world.createObject("leaf", &second);
    EXPECT_EQ(second.siblingIndex(), 1u);
    second.setSiblingIndex(0);
    EXPECT_EQ(&root.child(0), &second);
    EXPECT_EQ(first.siblingIndex(), 1u);
    // The path given to findChild starts below the object asked, while path() starts with the
    // root's own name.
    EXPECT_EQ(root.findChild("second/leaf")->path(), "root/second/leaf");

    // Switching root off leaves first's own flag alone and changes only its effective state.
    root.setActive(false);
    EXPECT_TRUE(first.activeSelf());
    EXPECT_FALSE(first.activeInHierarchy());
}

// The flag is kept rather than worked out on each question, so every way a parent or an own
// flag changes must reach the whole subtree.
struct ActiveCase {
    // Becomes the last part of the generated test's name, so it has to be unique and made of
    // letters, digits and underscores.
    const char* name;
    // Gets mid, from which it reaches top as the parent and leaf as child 0.
    std::function<void(SceneGraph&, SceneObject& mid)> change;
    bool midActive;
    bool leafActive;
};

class ActiveInHierarchy : public ::testing::TestWithParam<ActiveCase> {};

// Builds top > mid > leaf beside an inactive root and applies the case's change. Leaf is asked as
// well as mid, because a change that stopped one level down would still leave mid right.
TEST_P(ActiveInHierarchy, FollowsEveryChangeDownTheSubtree) {
    SceneGraph world;
    SceneObject& top = world.createObject("top");
    SceneObject& mid = world.createObject("mid", &top);
    SceneObject& leaf = world.createObject("leaf", &mid);
    world.createObject("off").setActive(false);
    GetParam().change(world, mid);
    EXPECT_EQ(mid.activeInHierarchy(), GetParam().midActive);
    EXPECT_EQ(leaf.activeInHierarchy(), GetParam().leafActive);
}

// Finds the inactive root by position: the test creates it last. A change has to call this before
// it makes mid a root, since that appends mid behind it.
SceneObject& offRoot(SceneGraph& world) {
    return *world.roots().back();
}

INSTANTIATE_TEST_SUITE_P(
    SceneGraph, ActiveInHierarchy,
    ::testing::Values(ActiveCase{"Untouched", [](SceneGraph&, SceneObject&) {}, true, true},
                      ActiveCase{"TopDeactivated",
                                 [](SceneGraph&, SceneObject& mid) { mid.parent()->setActive(false); }, false,
                                 false},
                      ActiveCase{"TopActivatedAgain",
                                 [](SceneGraph&, SceneObject& mid) {
                                     mid.parent()->setActive(false);
                                     mid.parent()->setActive(true);
                                 },
                                 true, true},
                      ActiveCase{"LeafOffStaysOffWhenTopComesBack",
                                 [](SceneGraph&, SceneObject& mid) {
                                     // The leaf's own flag is off, so top coming back restores mid
                                     // but not leaf.
                                     mid.child(0).setActive(false);
                                     mid.parent()->setActive(false);
                                     mid.parent()->setActive(true);
                                 },
                                 true, false},
                      ActiveCase{"MovedUnderAnInactiveRoot",
                                 [](SceneGraph& w, SceneObject& mid) { mid.setParent(&offRoot(w)); }, false,
                                 false},
                      ActiveCase{"MovedBackToTheRoot",
                                 [](SceneGraph& w, SceneObject& mid) {
                                     mid.setParent(&offRoot(w));
                                     mid.setParent(nullptr);
                                 },
                                 true, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SceneGraph, AdoptedAndAddedHierarchiesTakeTheirNewParentsState) {
    SceneGraph world;
    SceneObject& off = world.createObject("off");
    off.setActive(false);
    SceneObject& born = world.createObject("born", &off);
    EXPECT_FALSE(born.activeInHierarchy()) << "created under an inactive parent";

    auto built = world.newDetachedObject("built");
    SceneObject& inner = built->adoptChild(world.newDetachedObject("inner"));
    // Nothing above the detached pair is inactive, so their own flags decide.
    EXPECT_TRUE(inner.activeInHierarchy());
    // Adoption has to pass the state of off down the whole adopted subtree, so inner, two levels
    // below, is asked too.
    SceneObject& adopted = off.adoptChild(std::move(built));
    EXPECT_FALSE(adopted.activeInHierarchy());
    EXPECT_FALSE(inner.activeInHierarchy());

    auto hidden = world.newDetachedObject("hidden");
    SceneObject& under = hidden->adoptChild(world.newDetachedObject("under"));
    hidden->setActive(false);
    EXPECT_FALSE(under.activeInHierarchy());
    // Ownership moves to the graph but the object stays where it is in memory, so the reference to
    // its child remains valid.
    SceneObject& added = world.addRoot(std::move(hidden));
    added.setActive(true);
    EXPECT_TRUE(under.activeInHierarchy());
}

TEST(SceneGraph, ComponentsOfATypeFollowTheHierarchy) {
    SceneGraph world;
    SceneObject& a = world.createObject("a");
    SceneObject& b = world.createObject("b");
    Marker& ma = a.addComponent<Marker>();
    Marker& mb = b.addComponent<Marker>();
    b.addComponent<OtherMarker>();
    b.setActive(false);
    EXPECT_THAT(world.componentsOfType<Marker>(), ::testing::ElementsAre(&ma, &mb)) << "inactive ones too";
    EXPECT_EQ(world.componentsOfType<OtherMarker>().size(), 1u);

    // The order is that of the hierarchy, not of adding: with b as the first root its marker comes
    // first.
    b.setSiblingIndex(0);
    EXPECT_THAT(world.componentsOfType<Marker>(), ::testing::ElementsAre(&mb, &ma));
    Marker& mc = world.createObject("c", &a).addComponent<Marker>();
    EXPECT_THAT(world.componentsOfType<Marker>(), ::testing::ElementsAre(&mb, &ma, &mc));
    // Gives the chain a > c > b, and the depth-first order ma, mc, mb.
    b.setParent(&a.child(0));
    EXPECT_THAT(world.componentsOfType<Marker>(), ::testing::ElementsAre(&ma, &mc, &mb));
    // Child 0 of a is c, and b below it goes too, which empties the OtherMarker list as well. The
    // lists are read after runDestroys.
    world.destroy(a.child(0));
    world.runDestroys();
    EXPECT_THAT(world.componentsOfType<Marker>(), ::testing::ElementsAre(&ma));
    EXPECT_TRUE(world.componentsOfType<OtherMarker>().empty());
}

TEST(SceneGraph, ListsOfEachTypeFollowChangesThatTouchOnlyOthers) {
    // Each step changes the hierarchy around components of one type; both lists are asked
    // after every step, so one kept from before the step must still be right.
    SceneGraph world;
    SceneObject& a = world.createObject("a");
    SceneObject& b = world.createObject("b");
    SceneObject& p = world.createObject("p");
    // The marker sits two levels below its root, so a move of p has to be noticed although p has
    // no marker itself.
    SceneObject& q = world.createObject("q", &world.createObject("between", &p));
    Marker& ma = a.addComponent<Marker>();
    Marker& mq = q.addComponent<Marker>();
    OtherMarker& ob = b.addComponent<OtherMarker>();
    using ::testing::ElementsAre;
    EXPECT_THAT(world.componentsOfType<Marker>(), ElementsAre(&ma, &mq));
    EXPECT_THAT(world.componentsOfType<OtherMarker>(), ElementsAre(&ob));

    // Roots p, b, a: the marker two levels down in p moves ahead of a's.
    b.setSiblingIndex(0);
    p.setSiblingIndex(0);
    EXPECT_THAT(world.componentsOfType<Marker>(), ElementsAre(&mq, &ma));
    EXPECT_THAT(world.componentsOfType<OtherMarker>(), ElementsAre(&ob));

    // Root b comes before a, so ob stays ahead of the new component.
    OtherMarker& oa = a.addComponent<OtherMarker>();
    EXPECT_THAT(world.componentsOfType<Marker>(), ElementsAre(&mq, &ma));
    EXPECT_THAT(world.componentsOfType<OtherMarker>(), ElementsAre(&ob, &oa));

    // Built apart, then adopted into the scene under b.
    std::unique_ptr<SceneObject> built = world.newDetachedObject("built");
    // Despite its name this object is not part of built: it is a new root behind a, so its marker
    // comes last.
    Marker& mBuilt = world.createObject("inner").addComponent<Marker>();
    built->adoptChild(world.newDetachedObject("leaf"));
    EXPECT_THAT(world.componentsOfType<Marker>(), ElementsAre(&mq, &ma, &mBuilt));
    // The object is detached at this point, so it is the later adoption, not addComponent, that
    // has to bring the marker into the list.
    Marker& mLeaf = built->child(0).addComponent<Marker>();
    EXPECT_THAT(world.componentsOfType<Marker>(), ElementsAre(&mq, &ma, &mBuilt)) << "not in the scene yet";
    // The roots are now p, b, a, inner. The leaf hangs two levels under b, so its marker goes
    // between those of q and a.
    b.adoptChild(std::move(built));
    EXPECT_THAT(world.componentsOfType<Marker>(), ElementsAre(&mq, &mLeaf, &ma, &mBuilt));
    EXPECT_THAT(world.componentsOfType<OtherMarker>(), ElementsAre(&ob, &oa));

    // Takes built and its leaf along, so one destroy removes mLeaf from one list and ob from the
    // other.
    world.destroy(b);
    world.runDestroys();
    EXPECT_THAT(world.componentsOfType<Marker>(), ElementsAre(&mq, &ma, &mBuilt));
    EXPECT_THAT(world.componentsOfType<OtherMarker>(), ElementsAre(&oa));
}

// The revision has to move for a change below the object and stay put for changes elsewhere, so
// that an unchanged number can stand for an unchanged subtree.
TEST(SceneGraph, StructureRevisionChangesWithWhatFindChildSeesBelow) {
    struct Case {
        const char* what;
        std::function<void(SceneGraph&, SceneObject& top, SceneObject& mid, SceneObject& leaf,
                           SceneObject& other)>
            change;
        // Expected of Mid as well as Top, since the structural changes happen below both.
        bool topChanges;
        bool otherChanges;
    };
    const Case cases[] = {
        {"a leaf renamed", [](auto&, auto&, auto&, SceneObject& leaf, auto&) { leaf.setName("Renamed"); },
         true, false},
        {"a child added",
         [](SceneGraph& g, auto&, SceneObject& mid, auto&, auto&) { g.createObject("New", &mid); }, true,
         false},
        {"a leaf moved to another root",
         [](auto&, auto&, auto&, SceneObject& leaf, SceneObject& other) { leaf.setParent(&other); }, true,
         true},
        {"a leaf moved to the scene root",
         [](auto&, auto&, auto&, SceneObject& leaf, auto&) { leaf.setParent(nullptr); }, true, false},
        {"children reordered", [](auto&, auto&, auto&, SceneObject& leaf, auto&) { leaf.setSiblingIndex(0); },
         true, false},
        {"a leaf freed",
         [](SceneGraph& g, auto&, auto&, SceneObject& leaf, auto&) {
             g.destroy(leaf);
             g.runDestroys();
         },
         true, false},
        {"a detached object adopted",
         [](SceneGraph& g, auto&, SceneObject& mid, auto&, auto&) {
             mid.adoptChild(g.newDetachedObject("Built"));
         },
         true, false},
        {"only moved and hidden",
         [](auto&, SceneObject& top, auto&, SceneObject& leaf, auto&) {
             // Names, order and children stay the same here, so no revision may move.
             leaf.transform().setLocalPosition(Vec3(3.0f));
             top.setActive(false);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SceneGraph graph;
        SceneObject& top = graph.createObject("Top");
        SceneObject& mid = graph.createObject("Mid", &top);
        // Puts Leaf at index 1, so that moving it to index 0 in the reorder case is a real change.
        graph.createObject("First", &mid);
        SceneObject& leaf = graph.createObject("Leaf", &mid);
        SceneObject& other = graph.createObject("Other");
        const std::uint64_t topBefore = top.structureRevision();
        const std::uint64_t midBefore = mid.structureRevision();
        const std::uint64_t otherBefore = other.structureRevision();
        c.change(graph, top, mid, leaf, other);
        // Checks for a difference, not an amount, so a step may count as more than one change.
        EXPECT_EQ(top.structureRevision() != topBefore, c.topChanges) << c.what;
        EXPECT_EQ(mid.structureRevision() != midBefore, c.topChanges) << c.what;
        EXPECT_EQ(other.structureRevision() != otherBefore, c.otherChanges) << c.what;
    }
}

TEST(SceneGraph, FindByNameTagAndPathSeesActiveObjectsOnly) {
    SceneGraph world;
    SceneObject& canvas = world.createObject("Canvas");
    SceneObject& label = world.createObject("Label", &canvas);
    // Comes before e1 in the hierarchy and has the same tag, so findWithTag gives e1 only if
    // inactive objects are passed over.
    SceneObject& hidden = world.createObject("Hidden", &canvas);
    hidden.setTag("Enemy");
    hidden.setActive(false);
    SceneObject& e1 = world.createObject("e1");
    SceneObject& e2 = world.createObject("e2");
    e1.setTag("Enemy");
    e2.setTag("Enemy");

    EXPECT_EQ(world.find("Label"), &label);
    EXPECT_EQ(world.find("Canvas/Label"), &label);
    EXPECT_EQ(world.find("Hidden"), nullptr);
    EXPECT_EQ(world.find("Canvas/Hidden"), nullptr);
    EXPECT_EQ(world.find("Nothing"), nullptr);
    EXPECT_EQ(world.findWithTag("Enemy"), &e1);
    EXPECT_THAT(world.findAllWithTag("Enemy"), ::testing::ElementsAre(&e1, &e2));
    EXPECT_TRUE(world.findAllWithTag("Door").empty());
}

TEST(SceneGraph, ComponentLookUpsOnChildrenAndParents) {
    SceneGraph world;
    SceneObject& root = world.createObject("root");
    SceneObject& off = world.createObject("off", &root);
    SceneObject& on = world.createObject("on", &root);
    SceneObject& leaf = world.createObject("leaf", &on);
    // The values number the markers depth first: off 1, on 2, leaf 3. With off inactive, an answer
    // of 2 shows it was skipped and 1 that it was included.
    off.addComponent<Marker>().value = 1;
    on.addComponent<Marker>().value = 2;
    leaf.addComponent<Marker>().value = 3;
    root.addComponent<OtherMarker>();
    off.setActive(false);

    EXPECT_EQ(root.getComponent<Marker>(), nullptr);
    EXPECT_EQ(root.getComponentInChildren<Marker>()->value, 2);
    EXPECT_EQ(root.getComponentInChildren<Marker>(Inactive::Include)->value, 1);
    std::vector<int> values;
    for (Marker* m : root.getComponentsInChildren<Marker>()) values.push_back(m->value);
    EXPECT_THAT(values, ::testing::ElementsAre(2, 3));
    EXPECT_EQ(root.getComponentsInChildren<Marker>(Inactive::Include).size(), 3u);
    EXPECT_NE(leaf.getComponentInParent<OtherMarker>(), nullptr);
    // The search starts at the object itself, so leaf's own 3 wins over the 2 on its parent.
    EXPECT_EQ(leaf.getComponentInParent<Marker>()->value, 3);
    EXPECT_EQ(world.findComponent<Marker>()->value, 2);
}

TEST(SceneGraph, GetComponentAnswersStayRightAsComponentsAreAdded) {
    // No plain Base is added in this test; a look-up for Base has to find a Derived.
    struct Base : Component {};
    struct Derived : Base {};
    struct Third : Component {};
    struct Fourth : Component {};
    struct Fifth : Component {};
    SceneGraph world;
    SceneObject& o = world.createObject("o");

    // Asked before there is one, then after: a remembered "none" must not stick.
    EXPECT_EQ(o.getComponent<Marker>(), nullptr);
    EXPECT_EQ(o.getComponent<Base>(), nullptr);
    Marker& first = o.addComponent<Marker>();
    EXPECT_EQ(o.getComponent<Marker>(), &first);
    EXPECT_EQ(o.getComponent<Base>(), nullptr);

    // A later component of a type already found leaves the first one the answer; a derived one
    // answers for its base.
    o.addComponent<Marker>();
    EXPECT_EQ(o.getComponent<Marker>(), &first);
    Derived& derived = o.addComponent<Derived>();
    EXPECT_EQ(o.getComponent<Base>(), &derived);
    EXPECT_EQ(o.getComponent<Derived>(), &derived);
    EXPECT_EQ(std::as_const(o).getComponent<const Base>(), &derived);

    // More types asked than are remembered: the early ones are looked up again, still right.
    EXPECT_EQ(o.getComponent<Third>(), nullptr);
    EXPECT_EQ(o.getComponent<Fourth>(), nullptr);
    EXPECT_EQ(o.getComponent<Fifth>(), nullptr);
    // Fourth was answered with null a moment ago, so adding one has to replace that answer and
    // leave the others right.
    Fourth& fourth = o.addComponent<Fourth>();
    EXPECT_EQ(o.getComponent<Marker>(), &first);
    EXPECT_EQ(o.getComponent<Base>(), &derived);
    EXPECT_EQ(o.getComponent<Fourth>(), &fourth);
    EXPECT_EQ(o.getComponent<Third>(), nullptr);
    EXPECT_EQ(o.getComponent<OtherMarker>(), nullptr);
    // Another object's answers are its own.
    EXPECT_EQ(world.createObject("p").getComponent<Marker>(), nullptr);
}

TEST(SceneGraph, KeptObjectsSurviveDestroySceneObjects) {
    std::vector<std::string> journal;  // outlives the world: `destroyed` hooks write to it
    SceneGraph world;
    SceneObject& holder = world.createObject("holder");
    SceneObject& kept = world.createObject("kept", &holder);
    kept.addComponent<test::Recorder>(journal, "kept");
    world.createObject("gone").addComponent<test::Recorder>(journal, "gone");
    world.keepAcrossLoads(kept);  // a child is lifted to the root to be kept
    EXPECT_EQ(kept.parent(), nullptr);

    world.destroySceneObjects();
    // runDestroys is not called, so the destroyed hook has to have run by the time
    // destroySceneObjects returns.
    EXPECT_THAT(journal, ::testing::ElementsAre("kept:created", "gone:created", "gone:destroyed"));
    // Stops the test on failure, as the next line indexes the list. The former parent, holder, is
    // gone too.
    ASSERT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(world.roots()[0].get(), &kept);
}

}  // namespace
}  // namespace ys
