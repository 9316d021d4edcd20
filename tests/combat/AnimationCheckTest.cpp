/*
 * Drives the melee trigger and reads back which animator state each gun model has entered. A test
 * builds a Melee, sets the rig's currentGun, then calls enter() to place an enemy and hand its
 * collider to the check. Results are read by object path, where an empty state name means that no
 * strike has started. The last test lets the physics step raise the trigger instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "combat/AnimationCheck.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

/// The Enemies fixture's melee check at x = 0 (band half-width 0.5) in front of the rig, whose
/// models Stone, Club and Rifle strike (the Pistol has no animator); Companion1 is out with the
/// same models, Companion2 is hidden.
struct Melee {
    GameWorld g;
    Melee() {
        g.load("Enemies");
        g.world.runFrame();
        g.object("Companion1").setActive(true);
    }
    AnimationCheck& check() { return *g.object("MeleeCheck").getComponent<AnimationCheck>(); }
    // Calls the trigger handler directly, with no frame in between, so the strike can be read at
    // once and its side follows from the x given here.
    void enter(const char* enemy, float x) {
        SceneObject& e = g.object(enemy);
        e.transform().setPosition(Vec3(x, 0.0f, 10.0f));
        check().triggerEnter(*e.getComponent<BoxCollider>());
    }
    Animator& animator(const std::string& path) { return *g.object(path).getComponent<Animator>(); }
    std::string state(const std::string& path) { return std::string(animator(path).currentState()); }
};

TEST(MeleeCheck, CloseRangeModelsStrikeTowardWhereTheEnemyIs) {
    // The band runs from -0.5 to 0.5. For the Club, -0.3 lies inside and gives CloseRange0, -0.8
    // gives CloseRange1 and 0.8 gives CloseRange2. The edge counts as outside: 0.5 already gives
    // CloseRange2, while 0.49 is still CloseRange0. The Rifle plays CloseRange0 on both sides.
    const struct {
        int gun;
        const char* model;
        float x;
        const char* strike;
    } cases[] = {
        {1, "Club", -0.3f, "CloseRange0"},  {1, "Club", -0.8f, "CloseRange1"},
        {1, "Club", 0.8f, "CloseRange2"},   {1, "Club", 0.5f, "CloseRange2"},
        {0, "Stone", 0.49f, "CloseRange0"}, {0, "Stone", -2.0f, "CloseRange1"},
        {3, "Rifle", -0.8f, "CloseRange0"}, {3, "Rifle", 2.0f, "CloseRange0"},
    };
    for (const auto& c : cases) {
        Melee m;
        m.g.rig().currentGun = c.gun;
        m.enter("CutA", c.x);
        EXPECT_EQ(m.state(std::string("Player/") + c.model), c.strike) << c.model << " at " << c.x;
        EXPECT_EQ(m.state(std::string("Companion1/") + c.model), c.strike) << "the companion strikes alike";
        EXPECT_EQ(m.state(std::string("Companion2/") + c.model), "") << "a hidden companion stays still";
    }
}

TEST(MeleeCheck, FirearmsAndEnemiesOffLayerTenStrikeNothing) {
    const struct {
        const char* name;
        int gun;
        const char* enemy;
    } cases[] = {{"model 4", 4, "CutA"}, {"model 5", 5, "CutA"}, {"standing enemy", 1, "StandA"}};
    for (const auto& c : cases) {
        Melee m;
        m.g.rig().currentGun = c.gun;
        m.enter(c.enemy, 0.0f);
        for (const char* model : {"Stone", "Club", "Rifle"}) {
            EXPECT_EQ(m.state(std::string("Player/") + model), "") << c.name;
            EXPECT_EQ(m.state(std::string("Companion1/") + model), "") << c.name;
        }
        EXPECT_TRUE(m.check().enemiesAnimed.empty()) << c.name;
    }
}

TEST(MeleeCheck, TheRigStrikesAtAnEnemyOnceAndTheCompanionsEveryTime) {
    Melee m;
    m.g.rig().currentGun = 1;
    m.enter("CutA", 0.0f);
    // The strike must get past tick 0 first, or an unchanged count after the second entry would
    // look the same as a restart.
    m.g.world.runFrames(5);
    const Ticks rigBefore = m.animator("Player/Club").stateTicks();
    ASSERT_GT(rigBefore, 0);
    m.enter("CutA", 0.0f);
    EXPECT_EQ(m.animator("Player/Club").stateTicks(), rigBefore) << "not restarted";
    EXPECT_EQ(m.animator("Companion1/Club").stateTicks(), 0) << "restarted";
    EXPECT_EQ(m.check().enemiesAnimed.size(), 1u);

    m.enter("CutB", 0.0f);
    EXPECT_EQ(m.animator("Player/Club").stateTicks(), 0) << "another enemy gets its strike";
    EXPECT_EQ(m.check().enemiesAnimed.size(), 2u);
}

TEST(MeleeCheck, AModelWithoutAnAnimatorIsSkippedAndTheEnemyNotRecorded) {
    Melee m;
    m.g.rig().currentGun = 2;
    m.enter("CutA", 0.0f);
    EXPECT_TRUE(m.check().enemiesAnimed.empty());
    // Had CutA been recorded under gun 2, its second entry would be ignored and the Rifle would
    // stay still.
    m.g.rig().currentGun = 3;
    m.enter("CutA", 0.0f);
    EXPECT_EQ(m.state("Player/Rifle"), "CloseRange0") << "a later model with an animator still strikes";
}

TEST(MeleeCheck, AnEnemyReachingTheVolumeThroughPhysicsTriggersTheStrike) {
    Melee m;
    m.g.rig().currentGun = 1;
    // x = 1 lies beyond the band edge at 0.5, hence CloseRange2 and not CloseRange0.
    m.g.object("CutA").transform().setPosition(Vec3(1.0f, 0.0f, 2.0f));
    m.g.world.runFrames(2);
    EXPECT_EQ(m.state("Player/Club"), "CloseRange2");
}

}  // namespace
}  // namespace ys
