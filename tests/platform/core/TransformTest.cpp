/*
 * Checks that world values read through a transform match those worked out from local values
 * alone. A four-object chain is changed link by link, with reads in between so that some links
 * hold fresh values and others stale ones, and each result is compared with a product multiplied
 * out from the root. Some comparisons allow rounding; others ask for exact equality, because users
 * of these values compare them to detect movement.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneGraph.h"

namespace ys {
namespace {

/// The world matrix from the local values alone, multiplied from the root down.
Mat4 chainProduct(const SceneObject& object) {
    // Recurses to the root and multiplies on the way back, so the grouping is (root * middle) *
    // leaf. It reads no world value, which keeps it independent of what the tests check. The
    // grouping matters to the exact comparisons, as float products are not associative.
    const Mat4 local = object.transform().localMatrix();
    return object.parent() != nullptr ? chainProduct(*object.parent()) * local : local;
}

// glm indexes a matrix by column first, then row. The context names the step that failed, since
// one test runs many.
void expectMatrixNear(const Mat4& actual, const Mat4& expected, const std::string& context) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-4f) << context;
}

/// root > middle > leaf, plus a spare root to move things under.
struct Chain {
    // Has to be declared before the references: members are initialised in order of declaration,
    // and those below are made by calls on the graph.
    SceneGraph graph;
    SceneObject& root = graph.createObject("root");
    SceneObject& middle = graph.createObject("middle", &root);
    SceneObject& leaf = graph.createObject("leaf", &middle);
    SceneObject& spare = graph.createObject("spare");
};

TEST(TransformCache, WorldValuesFollowEveryChangeAboveThem) {
    Chain c;
    c.root.transform().setLocalPosition({1, 2, 3});
    c.middle.transform().setLocalEulerAngles({0, 90, 0});
    c.leaf.transform().setLocalPosition({0, 0, 1});
    // Gives the spare a scale of its own, so that a move under it changes world values even when
    // the local ones are kept.
    c.spare.transform().setLocalScale({3, 3, 3});

    // Each step changes one link after the world values below it were read; the reads between
    // steps leave some links fresh and others stale.
    const struct {
        const char* what;
        std::function<void(Chain&)> change;
    } steps[] = {
        {"root moved",
         [](Chain& k) {
             k.root.transform().setLocalPosition({5, 0, 0});
         }},
        {"root turned",
         [](Chain& k) {
             k.root.transform().setLocalEulerAngles({0, 0, 45});
         }},
        {"root scaled",
         [](Chain& k) {
             k.root.transform().setLocalScale({2, 1, 1});
         }},
        {"middle rotated",
         [](Chain& k) {
             k.middle.transform().setLocalRotation(quatFromEuler({30, 0, 0}));
         }},
        {"middle placed in the world",
         [](Chain& k) {
             // Set through a root that is by now moved, turned and unevenly scaled, so the local
             // position has to be worked back through all three.
             k.middle.transform().setPosition({0, 7, 0});
         }},
        {"middle turned in the world", [](Chain& k) { k.middle.transform().setRotation(Quat(1, 0, 0, 0)); }},
        {"middle under the spare, local values kept", [](Chain& k) { k.middle.setParent(&k.spare, false); }},
        {"middle back under the root, world kept", [](Chain& k) { k.middle.setParent(&k.root, true); }},
        {"middle made a root", [](Chain& k) { k.middle.setParent(nullptr, false); }},
        {"spare adopts the middle", [](Chain& k) { k.middle.setParent(&k.spare, false); }},
        {"spare moved",
         [](Chain& k) {
             k.spare.transform().setEulerAngles({0, 0, 90});
         }},
    };
    // The steps run on one chain and add up, so their order matters: the later ones rely on where
    // the middle was left.
    for (const auto& step : steps) {
        // Read the leaf (everything fresh), then the middle only after the change.
        (void)c.leaf.transform().localToWorld();
        step.change(c);
        expectMatrixNear(c.middle.transform().localToWorld(), chainProduct(c.middle), step.what);
        expectMatrixNear(c.leaf.transform().localToWorld(), chainProduct(c.leaf), step.what);
        // The fourth column of the matrix holds the translation, which is where the leaf's origin
        // lands in the world. Taking that point back through the inverse must therefore give zero.
        const Vec3 leafAt = Vec3(chainProduct(c.leaf)[3]);
        EXPECT_NEAR(glm::distance(c.leaf.transform().position(), leafAt), 0.0f, 1e-4f) << step.what;
        EXPECT_NEAR(glm::distance(c.leaf.transform().inverseTransformPoint(leafAt), Vec3(0.0f)), 0.0f, 1e-4f)
            << step.what;
    }
}

TEST(TransformCache, ALinkFreshenedAloneStillPassesLaterChangesDown) {
    Chain c;
    c.leaf.transform().setLocalPosition({0, 1, 0});
    (void)c.leaf.transform().position();
    c.middle.transform().setLocalPosition({1, 0, 0});
    // The middle is fresh again, the leaf below it still stale.
    (void)c.middle.transform().position();
    // The change has to get past the fresh middle to the leaf. The offsets add up to (0, 1, 0) +
    // (1, 0, 0) + (0, 0, 10) = (1, 1, 10).
    c.root.transform().setLocalPosition({0, 0, 10});
    EXPECT_EQ(c.leaf.transform().position(), Vec3(1, 1, 10));
    // Comes after the leaf was read again, so the whole chain has to be marked stale a second
    // time.
    c.root.transform().setLocalPosition({0, 0, 20});
    EXPECT_EQ(c.leaf.transform().position(), Vec3(1, 1, 20));
}

TEST(TransformCache, SettingWhatIsThereAlreadyLeavesTheWorldRevisionAlone) {
    // An animator holding its last pose and a body at rest set the same values every frame;
    // whatever keeps notes of world values must not see them as moves.
    Chain c;
    c.leaf.transform().setLocalPosition({1.0f, 0.0f, 0.0f});
    c.leaf.transform().setLocalEulerAngles({0.0f, 30.0f, 0.0f});
    c.middle.transform().setPosition({2.0f, 3.0f, 4.0f});
    struct Case {
        const char* what;
        std::function<void(Chain&)> set;
        // Whether the leaf's world revision is expected to change, also where the setter is called
        // on the middle.
        bool moves;
    };
    const Case cases[] = {
        {"the same local position",
         [](Chain& k) {
             k.leaf.transform().setLocalPosition({1.0f, 0.0f, 0.0f});
         },
         false},
        {"the same local rotation",
         [](Chain& k) {
             k.leaf.transform().setLocalRotation(quatFromEuler({10.0f, 20.0f, 0.0f}));
         },
         false},
        {"the same Euler angles",
         [](Chain& k) {
             k.leaf.transform().setLocalEulerAngles({0.0f, 30.0f, 0.0f});
         },
         false},
        {"the same scale", [](Chain& k) { k.leaf.transform().setLocalScale(Vec3(1.0f)); }, false},
        {"the parent to where it is",
         [](Chain& k) { k.middle.transform().setPosition(k.middle.transform().position()); }, false},
        {"a position one bit off",
         [](Chain& k) {
             // -0.0f equals 0.0f under == but has another sign bit, so this counts as a move only
             // if the setter compares bits rather than values.
             k.leaf.transform().setLocalPosition({1.0f, -0.0f, 0.0f});
         },
         true},
        {"the parent's rotation",
         [](Chain& k) {
             // Nothing is set on the leaf itself; its revision has to follow the turn of its
             // parent.
             k.middle.transform().setRotation(quatFromEuler({0, 0, 5}));
         },
         true},
    };
    for (const Case& kase : cases) {
        // What stays put is set once before, so the value is there already.
        if (!kase.moves) kase.set(c);
        // Read after the value was put in place, so that only the second, repeated set is
        // measured.
        const std::uint64_t before = c.leaf.transform().worldRevision();
        kase.set(c);
        EXPECT_EQ(c.leaf.transform().worldRevision() != before, kase.moves) << kase.what;
        // Checked for unmoved cases too: a set that is skipped must still leave the right matrix.
        EXPECT_EQ(c.leaf.transform().localToWorld(), chainProduct(c.leaf)) << kase.what;
    }
}

TEST(TransformCache, ReadsAreWhatTheChainGivesBitForBit) {
    // Physics compares world values to see whether anything moved; a cached read must equal
    // the uncached product exactly, not nearly.
    Chain c;
    // Values such as 0.1 have no exact binary form, so a different order of multiplication would
    // be likely to show in the last bits.
    c.root.transform().setLocalPosition({0.1f, 0.2f, 0.3f});
    c.root.transform().setLocalEulerAngles({12.5f, 33.0f, 7.0f});
    c.middle.transform().setLocalScale({1.5f, 0.7f, 1.1f});
    c.middle.transform().setLocalEulerAngles({3.0f, 170.0f, 44.0f});
    c.leaf.transform().setLocalPosition({0.3f, -2.0f, 9.0f});
    const Mat4 first = c.leaf.transform().localToWorld();
    const Quat firstRotation = c.leaf.transform().rotation();
    EXPECT_EQ(first, chainProduct(c.leaf));
    EXPECT_EQ(c.leaf.transform().localToWorld(), first);
    EXPECT_EQ(c.leaf.transform().rotation(), firstRotation);
    // The rotation is normalized after each product from the root down. Normalizing once at the
    // end could give other last bits, so the expectation repeats the same steps.
    EXPECT_EQ(firstRotation, glm::normalize(glm::normalize(c.root.transform().localRotation() *
                                                           c.middle.transform().localRotation()) *
                                            c.leaf.transform().localRotation()));
}

TEST(TransformCache, WrittenOutMatricesEqualTheGeneralProducts) {
    // The local and world matrices skip the product's terms that are exact zeros and ones;
    // what is left must give the general products' values, mirrored and flattened scales too.
    struct Case {
        const char* name;
        Vec3 scale;
        Vec3 leafScale;
    };
    const Case cases[] = {
        {"uneven", {1.5f, 0.7f, 1.1f}, {1.0f, 1.0f, 1.0f}},
        {"mirrored", {-1.0f, 2.0f, 1.0f}, {0.5f, 0.5f, -3.0f}},
        {"flattened", {1.0f, 0.0f, 1.0f}, {2.0f, 2.0f, 2.0f}},
    };
    // Builds translation * rotation * scale with glm's full products, so a point is scaled first,
    // then turned, then moved. The equality checks use ==, for which 0.0 and -0.0 are the same, so
    // a skipped zero term may leave a zero of the other sign.
    const auto general = [](const Transform& t) {
        return glm::scale(glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()),
                          t.localScale());
    };
    for (const Case& k : cases) {
        Chain c;
        c.root.transform().setLocalPosition({4.0f, -0.25f, 17.0f});
        c.root.transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
        c.middle.transform().setLocalScale(k.scale);
        c.middle.transform().setLocalEulerAngles({31.0f, -12.0f, 77.0f});
        c.middle.transform().setLocalPosition({0.0f, 1.0f, -2.5f});
        c.leaf.transform().setLocalScale(k.leafScale);
        c.leaf.transform().setLocalEulerAngles({5.0f, 200.0f, -40.0f});
        c.leaf.transform().setLocalPosition({0.3f, -2.0f, 9.0f});
        for (const SceneObject* o : {&c.root, &c.middle, &c.leaf})
            EXPECT_EQ(o->transform().localMatrix(), general(o->transform())) << k.name << " " << o->name();
        EXPECT_EQ(c.middle.transform().localToWorld(),
                  general(c.root.transform()) * general(c.middle.transform()))
            << k.name;
        // Evaluated from left to right, root and middle first, which is also the order of a chain
        // multiplied down from the root.
        EXPECT_EQ(c.leaf.transform().localToWorld(),
                  general(c.root.transform()) * general(c.middle.transform()) * general(c.leaf.transform()))
            << k.name;
    }
}

TEST(TransformCache, ChildrenAddedOrAdoptedReadTheirNewParent) {
    SceneGraph graph;
    SceneObject& parent = graph.createObject("parent");
    parent.transform().setLocalPosition({4, 0, 0});
    (void)parent.transform().position();

    // The parent's position was read just before, so the new child starts below a link that is
    // already fresh and must still pick up its (4, 0, 0).
    SceneObject& made = graph.createObject("made", &parent);
    EXPECT_EQ(made.transform().position(), Vec3(4, 0, 0));

    std::unique_ptr<SceneObject> detached = graph.newDetachedObject("detached");
    detached->transform().setLocalPosition({0, 1, 0});
    // Without a parent the world position is the local one.
    EXPECT_EQ(detached->transform().position(), Vec3(0, 1, 0));
    SceneObject& adopted = parent.adoptChild(std::move(detached));
    // The position read while detached must not stick: (4, 0, 0) + (0, 1, 0) = (4, 1, 0).
    EXPECT_EQ(adopted.transform().position(), Vec3(4, 1, 0));

    // Keeping the local values drops the parent's offset again.
    adopted.setParent(nullptr, false);
    EXPECT_EQ(adopted.transform().position(), Vec3(0, 1, 0));
}

}  // namespace
}  // namespace ys
