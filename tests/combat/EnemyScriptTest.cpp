/*
 * Checks an enemy's life from set-up through the cut into halves or the ragdoll death, and what is
 * logged or reported when pieces are absent. Tests start from Enemies, a loaded fixture with one
 * frame already run, then call CutEnemy or Die directly. Forces, fades and the tipping over need
 * time, so velocities, colours and tilt are read after running the world on, whereas the kill
 * counter can be read at once. The rig, level, notice and label are reached through static
 * instance pointers, so a test that clears them has to put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "combat/EnemyScript.h"
#include "level/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SpringBone.h"
#include "platform/core/Log.h"
#include "platform/data/EventOutbox.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/AssetCheck.h"
#include "services/Notification.h"
#include "support/GameWorld.h"
#include "track/XCanvas.h"

namespace ys {
namespace {

using test::GameWorld;

/// The Enemies fixture: cuttable CutA and CutB (skins "Gate 1" or "Gate"), standing StandA and
/// StandB (both in the single skin "Gate", limbs Head of mass 1 and Leg of mass 2), a throw
/// force of 10 and a rig at the origin.
struct Enemies {
    GameWorld g;
    explicit Enemies(std::uint64_t seed = 1) : g("{}", seed) {
        g.load("Enemies");
        g.world.runFrame();
    }
    EnemyScript& enemy(const char* name) { return *g.object(name).getComponent<EnemyScript>(); }
    std::vector<MeshRenderer*> renderers(const char* name) {
        // Inactive objects must be included, because the halves of a cuttable enemy are hidden
        // until the cut and have to wear the skin as well.
        return g.object(name).getComponentsInChildren<MeshRenderer>(Inactive::Include);
    }
    Body& limb(const char* path) { return *g.object(path).getComponent<Body>(); }
    // Counts the taps in the outbox so far, so a test compares with a count taken before its own
    // action.
    int mediumTaps() {
        int n = 0;
        for (const auto& e : g.world.outbox().byService("haptics"))
            if (e.name == "medium") ++n;
        return n;
    }
};

// ---- Set-up --------------------------------------------------------------------------------

TEST(EnemySetUp, EveryRendererOfAnEnemySharesOneRandomSkin) {
    // Eight seeds with two cuttable enemies each have to bring up both skins, as the last check
    // demands.
    std::set<std::string> skinsSeen;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        Enemies e(seed);
        for (const char* name : {"CutA", "CutB"}) {
            const auto all = e.renderers(name);
            ASSERT_EQ(all.size(), 3u) << "body, top and bottom";
            const std::string skin = all[0]->sharedMaterial().name;
            for (const MeshRenderer* r : all)
                EXPECT_EQ(r->sharedMaterial().name, skin)
                    << name << " seed " << seed << " " << r->object().path();
            skinsSeen.insert(skin);
        }
        for (const char* name : {"StandA", "StandB"})
            EXPECT_EQ(e.renderers(name)[0]->sharedMaterial().name, "Gate") << "a single skin is everyone's";
    }
    EXPECT_EQ(skinsSeen, (std::set<std::string>{"Gate", "Gate 1"})) << "both skins are drawn";
}

TEST(EnemySetUp, CuttableEnemiesHideTheirHalvesOnLayerTenAndOthersHoldTheirLimbs) {
    Enemies e;
    for (const char* part : {"CutA/Armature", "CutA/Armature/Top", "CutA/Bottom"})
        EXPECT_FALSE(e.g.object(part).activeSelf()) << part;
    EXPECT_TRUE(e.g.object("CutA/Body").activeSelf());
    EXPECT_EQ(e.g.object("CutA").layer(), 10);
    EXPECT_EQ(e.g.object("StandA").layer(), 0);
    // A free limb would be moved by physics while the enemy is still animated, so limbs are held
    // until Die releases them.
    for (const char* limb : {"StandA/Head", "StandA/Leg"}) {
        EXPECT_TRUE(e.limb(limb).isKinematic()) << limb;
        EXPECT_FALSE(e.limb(limb).useGravity()) << limb;
    }
}

// ---- Cut -------------------------------------------------------------------------------------

TEST(EnemyCut, TheKillCounterRisesByOneUpToNineteen) {
    // Below 19 the counter gains one, also from negative values. 25 stays 25 and is not pulled
    // back to 19, so the limit decides whether to add and does not clamp the result.
    const struct { int before, after; } cases[] = {{0, 1}, {-3, -2}, {18, 19}, {19, 19}, {25, 25}};
    for (const auto& c : cases) {
        Enemies e;
        e.g.rig().manKilled = c.before;
        e.enemy("CutA").CutEnemy(30.0f);
        EXPECT_EQ(e.g.rig().manKilled, c.after) << "from " << c.before;
    }
    Enemies e;
    e.g.rig().manKilled = 18;
    e.enemy("CutA").CutEnemy(30.0f);
    e.enemy("CutB").CutEnemy(30.0f);
    EXPECT_EQ(e.g.rig().manKilled, 19) << "18 -> 19 -> 19";
}

TEST(EnemyCut, SwapsTheBodyForFlyingHalvesAndSwitchesTheEnemyOff) {
    Enemies e;
    const int taps = e.mediumTaps();
    EnemyScript& cut = e.enemy("CutA");
    cut.CutEnemy(30.0f);
    EXPECT_EQ(e.mediumTaps(), taps + 1);
    EXPECT_FALSE(e.g.object("CutA").getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(cut.enabled());
    EXPECT_FALSE(cut.mainEnemy->activeSelf());
    // Asked through the hierarchy, so a piece that was switched on beneath a hidden parent would
    // fail here.
    for (SceneObject* piece : {cut.top, cut.bottom, cut.dummyArmature})
        EXPECT_TRUE(piece->activeInHierarchy());
    EXPECT_EQ(cut.bottom->parent(), nullptr);
    EXPECT_EQ(cut.dummyArmature->parent(), nullptr);
    EXPECT_EQ(cut.bottom->transform().position(), Vec3(0.0f, 0.5f, 10.0f)) << "detached where it stood";
    auto* hull = cut.bottom->getComponent<MeshCollider>();
    ASSERT_NE(hull, nullptr);
    EXPECT_TRUE(hull->convex);

    // A force turns into velocity during the physics step, so one frame has to run before the
    // bodies are read.
    e.g.world.runFrame();
    // Force 30 for one step of 1/60 s on a mass of 1: 0.5 up (less a step of gravity) and along z.
    const Vec3 upper = cut.dummyArmature->getComponent<Body>()->velocity();
    EXPECT_NEAR(upper.z, 0.5f, 0.02f);
    EXPECT_NEAR(upper.y, 0.5f - 9.81f / 60.0f, 0.05f);
    // The lower half's push of 6 along z is applied off-centre, so it slides and turns.
    const Body& lower = *cut.bottom->getComponent<Body>();
    // A push of 6 for 1/60 s on a mass of 1 gives 0.1.
    EXPECT_NEAR(lower.velocity().z, 0.1f, 0.01f);
    // The torque about y is minus the x offset times the force along z, so a negative spin means
    // that the push acts on the +x side of the centre of mass.
    EXPECT_LT(lower.angularVelocity().y, -0.01f);

    // The upper part tips over within a second.
    e.g.world.runFor(0.5);
    // The height of the forward vector is the sine of the tipping angle: 0 when upright, 1 after a
    // quarter turn. The bounds 0.2 and 0.95 stand for about 12 and 72 degrees, wide enough not to
    // tie the test to one easing curve.
    const float tilt = cut.dummyArmature->transform().forward().y;
    EXPECT_GT(tilt, 0.2f) << "half-way over";
    EXPECT_LT(tilt, 0.95f);
    // Brings the time since the cut to a little over 1.1 s, past the end of the one-second
    // tipping.
    e.g.world.runFor(0.6);
    EXPECT_NEAR(cut.dummyArmature->transform().forward().y, 1.0f, 1e-3f) << "lying at (-90, 0, 0)";
}

TEST(EnemyCut, TheSpringBoneSwingsForTwoSecondsAfterTheCut) {
    Enemies e;
    SpringBone& spring = *e.g.object("CutA/Armature").getComponent<SpringBone>();
    e.enemy("CutA").CutEnemy(30.0f);
    // Reading at 1.9 s and again at 2.1 s brackets the two-second limit. The cut disables the
    // EnemyScript, so the countdown must go on running without it being enabled.
    e.g.world.runFor(1.9);
    EXPECT_TRUE(spring.enabled()) << "still swinging though the enemy's component is off";
    e.g.world.runFor(0.2);
    EXPECT_FALSE(spring.enabled());
}

// ---- Ragdoll death ---------------------------------------------------------------------------

TEST(EnemyDie, FreesAndThrowsTheLimbsIgnoringTheDirectionsHeight) {
    // The height of the direction is replaced by 1 before the throw force of 10 is applied. So (1,
    // -3, -2) gives (10, 10, -20), and (0, 5, 0) gives 10 upward, not 50.
    const struct {
        Vec3 direction, headVelocity;
    } cases[] = {
        {{0, 5, 0}, {0, 10, 0}},
        {{1, -3, -2}, {10, 10, -20}},
    };
    for (const auto& c : cases) {
        Enemies e;
        e.enemy("StandA").Die(c.direction);
        EXPECT_FALSE(e.g.object("StandA").getComponent<Animator>()->enabled());
        EXPECT_FALSE(e.g.object("StandA").getComponent<BoxCollider>()->enabled());
        for (const char* limb : {"StandA/Head", "StandA/Leg"}) {
            EXPECT_FALSE(e.limb(limb).isKinematic());
            EXPECT_TRUE(e.limb(limb).useGravity());
        }
        e.g.world.runFrame();
        // The same step also adds gravity. Taking its share out leaves the throw alone, which can
        // then be compared between the two masses.
        const Vec3 fall(0.0f, -9.81f / 60.0f, 0.0f);
        const Vec3 head = e.limb("StandA/Head").velocity() - fall;
        const Vec3 leg = e.limb("StandA/Leg").velocity() - fall;
        EXPECT_LT(glm::length(head - c.headVelocity), 0.05f) << c.direction.y;
        EXPECT_LT(glm::length(leg - c.headVelocity * 0.5f), 0.05f) << "twice the mass, half the speed";
        EXPECT_EQ(e.limb("StandA").velocity(), Vec3(0.0f)) << "the root is not a limb";
    }
}

TEST(EnemyDie, KillCounterFallsByFourThenEachDeathCostsPowerAndALevelDown) {
    Enemies e;
    GunParentScript& rig = e.g.rig();
    // The first death takes 4 from the counter, 2 to -2, and leaves the power alone. With the
    // counter at -2, the second leaves it there and takes 75 power instead: 30 - 75 = -45.
    rig.manKilled = 2;
    rig.currentPower = 30;
    rig.xAmount = 1.0f;
    const int taps = e.mediumTaps();
    e.enemy("StandA").Die(Vec3(0.0f));
    EXPECT_EQ(rig.manKilled, -2);
    EXPECT_EQ(rig.currentPower, 30);
    EXPECT_FLOAT_EQ(rig.xAmount, 1.1f);
    EXPECT_EQ(e.mediumTaps(), taps + 1);

    e.enemy("StandB").Die(Vec3(0.0f));
    EXPECT_EQ(rig.manKilled, -2);
    // This has to be read before any frame runs, as the level-down sequence in the next frames
    // lifts the power to 1.
    EXPECT_EQ(rig.currentPower, -45);
    EXPECT_FLOAT_EQ(rig.xAmount, 1.2f);
    e.g.world.runFrames(2);
    EXPECT_EQ(rig.currentPower, 1) << "the level-down sequence repairs a power below one";
}

TEST(EnemyDie, GreysOnlyTheDyingEnemyEvenWhenANeighbourWearsTheSameSkin) {
    Enemies e;
    MeshRenderer& dying = *e.renderers("StandA")[0];
    MeshRenderer& neighbour = *e.renderers("StandB")[0];
    const Color skin = neighbour.color();
    // If the skin were already the target grey, the colour checks below would prove nothing.
    ASSERT_NE(skin, Color(0.5f, 0.5f, 0.5f, 1.0f));
    e.enemy("StandA").Die(Vec3(0.0f));
    // 0.15 s falls inside the fade, and the further 0.2 s takes it past its end.
    e.g.world.runFor(0.15);
    EXPECT_GT(glm::length(dying.color() - skin), 0.05f) << "on its way";
    EXPECT_GT(glm::length(dying.color() - Color(0.5f, 0.5f, 0.5f, 1.0f)), 0.05f) << "not there yet";
    e.g.world.runFor(0.2);
    EXPECT_EQ(dying.color(), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(neighbour.color(), skin);
    // Both enemies wear the same skin, so greying the shared material would turn the neighbour
    // too. The neighbour must still be on the shared one.
    EXPECT_FALSE(neighbour.hasOwnMaterial());
}

TEST(EnemyDie, PopsTheNoticeOnlyWhenItRestsAtFullSize) {
    // Full size is taken strictly: a notice at 0.999, still growing or shrinking, is not popped.
    const struct {
        float scale;
        bool pops;
    } cases[] = {{1.0f, true}, {0.0f, false}, {0.5f, false}, {0.999f, false}};
    for (const auto& c : cases) {
        Enemies e;
        Transform& notice = Notification::instance->transform();
        notice.setLocalScale(Vec3(c.scale));
        const Vec3 before = notice.localPosition();
        e.enemy("StandA").Die(Vec3(0.0f));
        // The pop shows as a shift of the local position, which needs frames to run before it can
        // be seen.
        e.g.world.runFrames(2);
        EXPECT_EQ(notice.localPosition() != before, c.pops) << "scale " << c.scale;
    }
}

// ---- Missing pieces --------------------------------------------------------------------------

TEST(EnemyMissingPieces, AnEnemyWithNothingButItsScriptIsCutAndKilledWithLogLinesOnly) {
    Enemies e;
    // The capture has to exist before the component is added, since the line about dummyMaterials
    // is expected before any frame has run.
    log::Capture capture;
    SceneObject& bare = e.g.world.createObject("Bare");
    bare.setTag("Enemy");
    EnemyScript& script = bare.addComponent<EnemyScript>();
    script.canCut = true;
    EXPECT_EQ(capture.countContaining("no dummyMaterials"), 1);
    e.g.rig().manKilled = 0;
    e.g.rig().currentPower = 100;
    // The cut lifts the counter from 0 to 1 and the first death lowers it to -3. The second death
    // finds it below zero and takes 75 of the 100 power. Die still does its work after the cut, so
    // calling both on one enemy moves the counters for each.
    script.CutEnemy(30.0f);
    script.Die(Vec3(0.0f, 0.0f, 1.0f));
    script.Die(Vec3(0.0f, 0.0f, 1.0f));
    // Outlasts the two seconds that a spring swings after a cut, so a line logged at the end of
    // that wait would be captured too.
    e.g.world.runFor(2.1);
    EXPECT_EQ(e.g.rig().manKilled, -3) << "the counters still move: +1, then -4";
    EXPECT_EQ(e.g.rig().currentPower, 25) << "then 75 power";
    for (const char* piece : {"no dummyArmature", "no bottom half", "no BoxCollider", "no SpringBone"})
        EXPECT_EQ(capture.countContaining(piece), 1) << piece;
    EXPECT_EQ(capture.countContaining("no MeshRenderer"), 1) << "said once for two deaths";
}

TEST(EnemyMissingPieces, NoNoticeLabelLevelOrRigMeansLogLinesNotACrash) {
    Enemies e;
    log::Capture capture;
    // The static pointers are shared by the whole program. They are kept here and put back right
    // after the calls, before the world is torn down or another test uses them.
    GunParentScript* rig = GunParentScript::instance;
    GameManager* level = GameManager::instance;
    Notification* notice = Notification::instance;
    XCanvas* label = XCanvas::instance;
    GunParentScript::instance = nullptr;
    GameManager::instance = nullptr;
    Notification::instance = nullptr;
    XCanvas::instance = nullptr;
    e.enemy("StandA").Die(Vec3(0.0f));
    e.enemy("StandB").Die(Vec3(0.0f));
    e.enemy("CutA").CutEnemy(30.0f);
    GunParentScript::instance = rig;
    GameManager::instance = level;
    Notification::instance = notice;
    XCanvas::instance = label;
    // Two deaths and a cut would have moved these values. They stand at their starting numbers
    // because the calls found no instance to reach the rig through.
    EXPECT_EQ(rig->manKilled, 0);
    EXPECT_FLOAT_EQ(rig->xAmount, 1.0f);
    for (const char* piece : {"no Notification", "no XCanvas", "no GameManager", "no GunParentScript"})
        EXPECT_GE(capture.countContaining(piece), 1) << piece;
    EXPECT_EQ(capture.countContaining("no GameManager"), 2) << "once per enemy";
}

TEST(EnemyCheck, ReportsEveryPieceAnEnemyLacks) {
    GameWorld g;
    // The check is given the path of the scene, so nothing is loaded into the world beforehand.
    const auto errors = AssetCheck(g.world).check(std::filesystem::path(YEARSHOT_FIXTURES) / "game" /
                                                  "broken" / "IncompleteEnemies.json");
    // Looking for a fragment in any of the errors keeps the test independent of their order and of
    // the remaining text, such as the file name.
    const auto has = [&](std::string_view fragment) {
        for (const std::string& e : errors)
            if (e.find(fragment) != std::string::npos) return true;
        return false;
    };
    for (const char* problem :
         {"Bare: EnemyScript has no dummyMaterials", "Bare: EnemyScript: the enemy has no MeshRenderer",
          "Bare: EnemyScript: the enemy has no BoxCollider", "Bare: EnemyScript can be cut but has no top",
          "Bare: EnemyScript can be cut but has no bottom",
          "Bare: EnemyScript can be cut but has no dummyArmature",
          "Bare: EnemyScript can be cut but has no SpringBone",
          "HalfBuilt: EnemyScript: the bottom half has no MeshRenderer",
          "HalfBuilt: EnemyScript can be cut but has no SpringBone"})
        EXPECT_TRUE(has(problem)) << problem << "\n" << ::testing::PrintToString(errors);
    // HalfBuilt has some of its pieces, so the errors must name what it lacks without naming what
    // it has.
    EXPECT_FALSE(has("HalfBuilt: EnemyScript has no dummyMaterials"));
    EXPECT_FALSE(has("HalfBuilt: EnemyScript can be cut but has no top"));
    EXPECT_FALSE(has("Complete")) << "a standing enemy needs no halves";
    EXPECT_TRUE(has("IncompleteEnemies.json")) << "the file is named";
}

TEST(EnemyCheck, TheEnemiesFixturePassesTheCheck) {
    GameWorld g;
    // Guards the scene that the tests above run on: a piece lost from it is named here, which is
    // easier to trace than a failed number elsewhere.
    const auto errors = AssetCheck(g.world).check(std::filesystem::path(YEARSHOT_FIXTURES) / "game" /
                                                  "scenes" / "Enemies.json");
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

}  // namespace
}  // namespace ys
