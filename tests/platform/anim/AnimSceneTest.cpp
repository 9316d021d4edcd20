/*
 * Loads animation templates from JSON files and checks them in two ways. The fixture templates
 * must pass AssetCheck and, once instantiated, have working states, events, particles and bones.
 * Small templates written to a temporary directory, one fault in each, must give exactly one error
 * line with the pointer to the bad value. FixtureWorld is shared by both: it registers the test
 * components and sets the asset root.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "AnimTestSupport.h"
#include "platform/anim/SpringBone.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/Trail.h"
#include "platform/scene/AssetCheck.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"
#include "support/TempDir.h"

namespace ys {
namespace {

using ::testing::IsEmpty;

std::string fixtureAssets() {
    return std::string(YEARSHOT_FIXTURES) + "/anim";
}

struct FixtureWorld {
    FixtureWorld() {
        // Component types have to be registered before a template that names them is read, such as
        // the "StrikeListener" of the templates below.
        test::registerAnimTestComponents(world.registry());
        world.assets().setRoot(fixtureAssets());
    }
    World world;
};

TEST(AnimFixture, TemplatesCheckClean) {
    FixtureWorld f;
    EXPECT_THAT(AssetCheck(f.world).check(fixtureAssets() + "/templates/Gun.json"), IsEmpty());
    EXPECT_THAT(AssetCheck(f.world).check(fixtureAssets() + "/templates/CutHalf.json"), IsEmpty());
}

TEST(AnimFixture, GunTemplateLoadsWithItsStatesEventAndEffect) {
    FixtureWorld f;
    const Template* t = f.world.scenes().findTemplate("Gun");
    ASSERT_NE(t, nullptr);
    SceneObject& gun = t->instantiate(f.world);
    auto* animator = gun.getComponent<Animator>();
    auto* listener = gun.getComponent<test::StrikeListener>();
    auto* spark = gun.findChild("Barrel/Muzzle")->getComponent<ParticleSystem>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(spark, nullptr);
    // The instance is already in "Idle" without a call to play().
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_FALSE(spark->isPlaying()) << "playOnAwake is off";
    EXPECT_EQ(spark->simulationSpace, SimulationSpace::World);

    animator->play("CloseRange0");
    spark->play();
    // No frame has run since play(), so the 12 particles come from the call itself.
    EXPECT_EQ(spark->particleCount(), 12);
    f.world.runFrames(15);
    // Exactly one call: the event must fire when its time is passed and not again on later frames.
    EXPECT_EQ(listener->calls, 1);
    EXPECT_NEAR(gun.findChild("Barrel")->transform().localEulerAngles().y, 60.0f, 1e-3f);
}

TEST(AnimFixture, CutHalfTemplateWiresItsBones) {
    FixtureWorld f;
    SceneObject& half = f.world.scenes().findTemplate("CutHalf")->instantiate(f.world);
    auto* spring = half.getComponent<SpringBone>();
    ASSERT_NE(spring, nullptr);
    // An assertion and not an expectation, since indexing bones[1] in a shorter vector would be
    // undefined.
    ASSERT_EQ(spring->bones.size(), 2u);
    // Addresses are compared: the bone must be the transform of this instance's own child, not one
    // that belongs to the template or to another copy.
    EXPECT_EQ(spring->bones[1], &half.findChild("Strap/End")->transform());
    EXPECT_EQ(half.getComponent<Trail>()->time, 0.3f);
}

/// A template "G" with a listener and an animator whose fields are `animator`.
std::string gunWith(const std::string& animator) {
    // `animator` is pasted in as raw JSON members after a comma, so it must hold at least one
    // member and no enclosing braces. The listener comes first, which puts the animator at index
    // 1. The child "Barrel" is there for curve paths to find.
    return R"({"components": [{"type": "StrikeListener"}, {"type": "Animator", )" + animator +
           R"(}], "children": [{"name": "Barrel"}]})";
}

// A bare member without braces, to be pasted into a curve object. It gives a case valid keys, so
// that its path or property is the one thing wrong.
constexpr const char* kKeys = R"("keys": [{"time": 0, "value": [0, 0, 0]}])";

struct BadFile {
    // Also serves as the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* what;
    std::string text;
    std::string error;
};

class AnimCheck : public ::testing::TestWithParam<BadFile> {};

TEST_P(AnimCheck, ReportsTheBadValueWithItsPointer) {
    const BadFile& c = GetParam();
    test::TempDir dir;
    const auto assets = dir / "assets";
    std::filesystem::create_directories(assets / "templates");
    // The messages call the object "G", after the file name; the JSON text gives it no name.
    test::writeFile(assets / "templates" / "G.json", c.text);
    FixtureWorld f;
    // Replaces the fixture root set by the FixtureWorld constructor. Reported paths start at the
    // root's own folder name, which is why the directory is called "assets" and the expected lines
    // begin with it.
    f.world.assets().setRoot(assets);
    EXPECT_THAT(AssetCheck(f.world).check(assets / "templates" / "G.json"), ::testing::ElementsAre(c.error));
}

// The 1 is the index of the component under test. The particle case writes its own JSON but also
// puts its component second, so the prefix fits there too.
const std::string kPrefix = "assets/templates/G.json:/components/1/";

// The pointer leads to the value that breaks the rule, not to the one it clashes with: key 1 at
// 0.2 s after key 0 at 0.5 s, or the second of two states named "A". The late event, at 0.6 s in a
// state of 0.5 s, names a method the listener has, so that its time is the single fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimCheck,
    ::testing::Values(
        BadFile{
            "EventNamesNoMethod",
            gunWith(
                R"("states": [{"name": "A", "events": [{"time": 0.1, "method": "animatonPlayingBol"}]}])"),
            kPrefix + "states/0/events/0/method: no component on \"G\" has a method \"animatonPlayingBol\""},
        BadFile{"CurveNamesNoChild",
                gunWith(R"("states": [{"name": "A", "curves": [{"path": "Barel", )" + std::string(kKeys) +
                        "}]}]"),
                kPrefix + "states/0/curves/0/path: no object \"Barel\" below \"G\""},
        BadFile{
            "KeysOutOfOrder",
            gunWith(
                R"("states": [{"name": "A", "curves": [{"path": "Barrel", "keys": [{"time": 0.5}, {"time": 0.2}]}]}])"),
            kPrefix + "states/0/curves/0/keys/1/time: keys must come in increasing time order"},
        BadFile{"UnknownProperty",
                gunWith(R"("states": [{"name": "A", "curves": [{"path": "Barrel", "property": "position", )" +
                        std::string(kKeys) + "}]}]"),
                kPrefix + "states/0/curves/0/property: expected one of \"localPosition\", \"localRotation\", "
                          "\"localScale\", got \"position\""},
        BadFile{"DefaultStateUnknown", gunWith(R"("defaultState": "Idel", "states": [{"name": "Idle"}])"),
                kPrefix + "defaultState: no state named \"Idel\""},
        BadFile{"TwoStatesOneName", gunWith(R"("states": [{"name": "A"}, {"name": "A"}])"),
                kPrefix + "states/1/name: a second state named \"A\""},
        BadFile{
            "EventAfterTheEnd",
            gunWith(
                R"("states": [{"name": "A", "length": 0.5, "events": [{"time": 0.6, "method": "animatonPlayingBool"}]}])"),
            kPrefix + "states/0/events/0/time: an event after the end of its state (length 0.5 s)"},
        BadFile{
            "ParticleSpaceUnknown",
            R"({"components": [{"type": "StrikeListener"}, {"type": "ParticleSystem", "simulationSpace": "Screen"}]})",
            kPrefix + "simulationSpace: expected one of \"Local\", \"World\", got \"Screen\""}),
    [](const ::testing::TestParamInfo<BadFile>& c) { return std::string(c.param.what); });

}  // namespace
}  // namespace ys
