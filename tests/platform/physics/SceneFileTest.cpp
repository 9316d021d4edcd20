/*
 * Reads physics data from JSON and checks what comes out: fixture scenes and templates are
 * validated or loaded and simulated, and layer tables and masks are parsed from text. Problems
 * come back as lines that name the file and a JSON pointer, and the tests compare them word for
 * word and in order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/scene/AssetCheck.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"

namespace ys::test {
namespace {

/// A game-side component with layer mask fields, as the rig's ray masks are.
class Aimer : public Component {
  public:
    LayerMask mask;
    LayerMask other;
    static void describe(Fields<Aimer>& f) { f.field("mask", &Aimer::mask).field("other", &Aimer::other); }
};

std::string fixtureAssets() {
    return std::string(YEARSHOT_FIXTURES) + "/physics";
}

struct FixtureWorld : TestWorld {
    // Component types have to be in the registry before a scene is checked or loaded, because the
    // files refer to them by their registered names.
    FixtureWorld() {
        registerPhysicsComponents(world.registry());
        world.registry().add<Aimer>("Aimer");
        world.assets().setRoot(fixtureAssets());
    }
};

TEST(PhysicsScene, FixtureChecksClean) {
    FixtureWorld w;
    EXPECT_THAT(AssetCheck(w.world).check(fixtureAssets() + "/scenes/Physics.json"), ::testing::IsEmpty());
    EXPECT_THAT(AssetCheck(w.world).check(fixtureAssets() + "/templates/Ragdoll.json"), ::testing::IsEmpty());
}

TEST(PhysicsScene, BadValuesAreReportedWithTheirPointer) {
    FixtureWorld w;
    // One file holds three faults in three components, and all must be reported: a bad value does
    // not end the check. The pointer goes down to the list entry, so mask/1 is the second layer of
    // that mask.
    EXPECT_THAT(
        AssetCheck(w.world).check(fixtureAssets() + "/scenes/BadPhysics.json"),
        ::testing::ElementsAre(
            "physics/scenes/BadPhysics.json:/objects/0/components/0/radius: expected a number, got \"big\"",
            "physics/scenes/BadPhysics.json:/objects/0/components/1/mask/1: expected a layer number from 0 "
            "to 31, "
            "got 40",
            "physics/scenes/BadPhysics.json:/objects/0/components/2/connectedBody: no object at "
            "\"Nowhere\""));
}

TEST(PhysicsScene, LoadsAndPlays) {
    FixtureWorld w;
    ASSERT_TRUE(w.world.scenes().loadScene("Physics"));
    SceneObject* crate = w.world.find("Crate");
    ASSERT_NE(crate, nullptr);
    const Aimer* aimer = crate->getComponent<Aimer>();
    // Layers 10 and 12 become bits 1024 + 4096 = 5120, while `other` holds layer 10 alone.
    EXPECT_EQ(aimer->mask.bits, (1u << 10) | (1u << 12));
    EXPECT_EQ(aimer->other.bits, 1024u);
    EXPECT_FLOAT_EQ(crate->getComponent<Body>()->mass(), 2.0f);

    // The bullet layer meets enemies but not the default layer (the fixture's physics.json).
    SceneObject* bullet = nullptr;
    w.world.forEachObject([&](SceneObject& o) {
        if (o.name() == "Bullet") bullet = &o;
    });
    ASSERT_NE(bullet, nullptr);
    // Scene objects do not come from TestWorld's helpers, so they have no log. Only the bullet
    // gets one, and the list below therefore holds just its side of each pair.
    bullet->addComponent<EnterLog>().lines = &w.enters;
    w.frames(120);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f) << "fell onto the floor";

    for (const Vec3 start : {Vec3(0, 0.5f, -5), Vec3(3, 1, 2)}) {
        bullet->setActive(true);
        bullet->transform().setPosition(start);
        Body& body = *bullet->getComponent<Body>();
        // An impulse adds to the velocity a body already has, so the second shot would otherwise
        // carry over the speed of the first.
        body.setVelocity(Vec3(0));
        body.addForce(Vec3(0, 0, 8), ForceMode::Impulse);
        w.frames(60);
        bullet->setActive(false);
    }
    EXPECT_THAT(w.enters, ::testing::ElementsAre("Bullet<Enemy"));

    // The enemy dies as a ragdoll: its limbs fall together and stay on the floor.
    SceneObject* enemy = w.world.find("Enemy");
    // The enemy's own Body is left as it is; only the limbs below it are handed to the simulation.
    for (Body* limb : enemy->getComponentsInChildren<Body>())
        if (&limb->object() != enemy) limb->setKinematic(false);
    w.frames(240);
    SceneObject* hips = enemy->findChild("Hips");
    EXPECT_LT(hips->transform().position().y, 0.9f);
    for (const char* path : {"Hips", "Hips/Spine", "Hips/Leg"}) {
        const WorldBounds b = enemy->findChild(path)->getComponent<Collider>()->bounds();
        EXPECT_GT(b.min.y, -0.05f) << path;
    }
    // Two local points, one on the leg and one on the hips, stand for the same joint. Taken to
    // world space they must nearly coincide, however the limbs have turned in the fall.
    const Vec3 leg = enemy->findChild("Hips/Leg")->transform().transformPoint(Vec3(0, 0.35f, 0));
    EXPECT_LT(glm::distance(leg, hips->transform().transformPoint(Vec3(0, -0.2f, 0))), 0.06f)
        << "the leg stays on its joint";
}

TEST(LayerTableFile, ProblemsAreClearLines) {
    std::vector<std::string> errors;
    // Faulty entries are dropped one by one and the good ones still count: [1, 2] also keeps 2
    // from meeting 1, name 7 is kept, and [4, 99] is refused whole, so layer 4 still meets itself.
    const LayerTable table = LayerTable::parse(
        R"({"names": {"7": "StartArea", "x": "Oops"}, "ignore": [[1, 2], [3], [4, 99]], "meet": []})",
        "assets/physics.json", errors);
    EXPECT_THAT(
        errors,
        ::testing::ElementsAre(
            "assets/physics.json:/meet: unknown key \"meet\" (expected \"names\" or \"ignore\")",
            "assets/physics.json:/names/x: \"x\" is not a layer number from 0 to 31",
            "assets/physics.json:/ignore/1: expected [layer, layer] with layers from 0 to 31, got [3]",
            "assets/physics.json:/ignore/2: expected [layer, layer] with layers from 0 to 31, got "
            "[4,99]"));
    EXPECT_FALSE(table.meets(2, 1));
    EXPECT_TRUE(table.meets(4, 4));
    EXPECT_EQ(table.name(7), "StartArea");
}

TEST(LayerTableFile, TheGameTableReads) {
    std::vector<std::string> errors;
    // This is the game's own table, not a fixture: renaming or renumbering the layers checked here
    // means changing this test with it.
    const LayerTable table = LayerTable::load(std::string(YEARSHOT_SOURCE_ASSETS) + "/physics.json",
                                              "assets/physics.json", errors);
    EXPECT_THAT(errors, ::testing::IsEmpty());
    EXPECT_EQ(table.name(7), "StartArea");
    EXPECT_EQ(table.name(10), "CuttableEnemy");
    EXPECT_EQ(table.name(12), "StruckDownEnemy");
    EXPECT_TRUE(table.meets(8, 10)) << "bullets hit enemies that can be cut";
    EXPECT_FALSE(table.meets(8, 12)) << "and pass through struck-down ones";
}

struct MaskCase {
    const char* json;
    std::uint32_t bits;
    const char* error;
};

class LayerMaskValue : public ::testing::TestWithParam<MaskCase> {};

TEST_P(LayerMaskValue, Reads) {
    const MaskCase& c = GetParam();
    std::vector<std::string> errors;
    ReadContext ctx(errors, "f.json");
    // None of the cases reads as 7, so a successful read and an untouched field can be told apart.
    LayerMask mask(7);
    ValueCodec<LayerMask>::read(nlohmann::json::parse(c.json), mask, ctx);
    if (c.error == nullptr) {
        EXPECT_THAT(errors, ::testing::IsEmpty());
        EXPECT_EQ(mask.bits, c.bits);
        std::vector<std::string> again;
        ReadContext back(again, "f.json");
        LayerMask copy;
        // The masks are compared by bits and not by JSON text, since several spellings give one
        // mask: 4294967295 and -1 both set all 32 bits.
        ValueCodec<LayerMask>::read(ValueCodec<LayerMask>::write(mask), copy, back);
        EXPECT_EQ(copy.bits, mask.bits) << "written form reads back";
    } else {
        EXPECT_THAT(errors, ::testing::ElementsAre(c.error));
        EXPECT_EQ(mask.bits, 7u) << "a bad value leaves the field alone";
    }
}

// Naming layer 31 twice sets its bit once, and an empty list is a valid empty mask. A bad list
// entry is reported at its index (/0), a value of the wrong kind at the mask itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerMaskValue,
    ::testing::Values(
        MaskCase{"[10, 12]", (1u << 10) | (1u << 12), nullptr}, MaskCase{"[]", 0u, nullptr},
        MaskCase{"[31, 31]", 1u << 31, nullptr}, MaskCase{"1024", 1024u, nullptr},
        MaskCase{"4294967295", 0xFFFFFFFFu, nullptr}, MaskCase{"-1", 0xFFFFFFFFu, nullptr},
        MaskCase{"[32]", 0, "f.json:/0: expected a layer number from 0 to 31, got 32"},
        MaskCase{"\"ten\"", 0,
                 "f.json: expected a layer mask: an integer or a list of layer numbers from 0 to 31, "
                 "got \"ten\""},
        MaskCase{"-2", 0,
                 "f.json: expected a layer mask: an integer or a list of layer numbers from 0 to 31, "
                 "got -2"}));

}  // namespace
}  // namespace ys::test
