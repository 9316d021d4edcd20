/*
 * Plays bullet hits against the enemies of a fixture world and checks what becomes of the enemy,
 * the bullet, the effects and the rig's counters. Shots builds a seeded world and lends bullets
 * from the pool; the tests up to the last one hand a collider to triggerEnter and can read the
 * coin toss back from randomInt. As the toss depends on the seed, several tests loop over seeds
 * with a new world for each. Effects are judged by noting the front of each pool's queue before
 * the hit and asking later whether that object is active. The last test sends a bullet through the
 * physics step instead.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "combat/BulletScript.h"
#include "combat/EnemyScript.h"
#include "combat/ObjectPooler.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

/// The Enemies fixture with its bullets (kill distance 20, explodable, blue laser hit), the rig
/// at the origin with CutForceUp 3, and enemies standing at z = 10.
struct Shots {
    GameWorld g;
    explicit Shots(std::uint64_t seed = 1) : g("{}", seed) {
        g.load("Enemies");
        g.world.runFrame();
    }
    // The static instance is dereferenced unchecked, so a pooler must have set it before this is
    // called.
    ObjectPooler& pooler() { return *ObjectPooler::instance; }
    BulletScript& bullet(Vec3 at) {
        SceneObject* b = pooler().SpawnFromPool("PistolBullet", at, Quat(1.0f, 0.0f, 0.0f, 0.0f));
        return *b->getComponent<BulletScript>();
    }
    BoxCollider& box(const char* enemy) { return *g.object(enemy).getComponent<BoxCollider>(); }
    EnemyScript& enemy(const char* name) { return *g.object(name).getComponent<EnemyScript>(); }
    /// The next object each effect pool would lend, to see afterwards whether it was lent.
    struct NextEffects {
        SceneObject *coin, *blue, *pink;
    };
    // Peeks at the queues without taking anything. It has to be called before the hit, or it would
    // not name the objects that the hit lends.
    NextEffects nextEffects() {
        return {pooler().queue("CoinEffect").front(), pooler().queue("LaserHitBlue").front(),
                pooler().queue("LaserHitPink").front()};
    }
};

/// Nothing of the hit was done: the enemy lives on and the bullet flies on.
void expectUntouched(Shots& s, const char* enemy, BulletScript& bullet, const Shots::NextEffects& before) {
    EXPECT_TRUE(s.g.object(enemy).compareTag("Enemy")) << enemy;
    EXPECT_TRUE(s.enemy(enemy).enabled()) << enemy;
    EXPECT_TRUE(s.box(enemy).enabled()) << enemy;
    EXPECT_TRUE(bullet.object().activeSelf());
    EXPECT_FALSE(before.coin->activeSelf()) << "no coin effect";
    // Compares with 0 and not with an earlier count, so a caller must not have scored on this rig
    // before.
    EXPECT_EQ(s.g.rig().manKilled, 0);
}

TEST(BulletHit, OnlyObjectsTaggedEnemyAreConsidered) {
    Shots s;
    BulletScript& b = s.bullet(Vec3(0, 1, 5));
    // 7 is neither side of the coin, so a draw would overwrite it and show.
    b.randomInt = 7;
    b.triggerEnter(*s.g.object("MeleeCheck").getComponent<BoxCollider>());
    EXPECT_EQ(b.randomInt, 7) << "no draw for a touch of anything else";
    EXPECT_TRUE(b.object().activeSelf());
}

TEST(BulletHit, NearTheRigACoinTossStrikesTheEnemyDownOrCutsIt) {
    std::set<int> outcomes;
    // Ten seeds have to bring up both sides of the coin, as the check on outcomes at the end
    // demands.
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        Shots s(seed);
        const auto before = s.nextEffects();
        BulletScript& b = s.bullet(Vec3(0, 1, 5));
        SceneObject& enemy = s.g.object("CutA");
        b.triggerEnter(s.box("CutA"));
        outcomes.insert(b.randomInt);
        EXPECT_FALSE(b.object().activeSelf()) << "spent";
        EXPECT_TRUE(before.coin->activeSelf());
        EXPECT_EQ(before.coin->transform().position(), Vec3(0, 1, 5)) << "coins at the bullet";
        EXPECT_TRUE(before.blue->activeSelf()) << "laser hit colour 0 is blue";
        EXPECT_FALSE(before.pink->activeSelf());
        // 1 strikes the enemy down and 0 cuts it. Striking down removes the Enemy tag, and objects
        // without that tag are not considered, which is why the later bullet flies on.
        if (b.randomInt == 1) {
            EXPECT_EQ(enemy.tag(), "Untagged");
            EXPECT_EQ(enemy.layer(), 12);
            EXPECT_FALSE(s.box("CutA").isTrigger()) << "solid now";
            const std::string state(enemy.getComponent<Animator>()->currentState());
            EXPECT_TRUE(state == "Die0" || state == "Die1" || state == "Die2") << state;
            EXPECT_EQ(s.g.rig().manKilled, 0) << "a struck-down enemy counts for nothing";
            EXPECT_TRUE(s.enemy("CutA").enabled());
            Body& root = *enemy.getComponent<Body>();
            EXPECT_FALSE(root.isKinematic());
            EXPECT_TRUE(root.useGravity());
            s.g.world.runFrame();
            // Force (0, 30, 60) for one 1/60 s step on a mass of 1.
            EXPECT_NEAR(root.velocity().z, 1.0f, 0.02f);
            // 30 / 60 gives 0.5 upward; one step of gravity takes off about 0.16 and leaves some
            // 0.34.
            EXPECT_NEAR(root.velocity().y, 0.5f - 9.81f / 60.0f, 0.05f);

            BulletScript& later = s.bullet(Vec3(0, 1, 6));
            later.triggerEnter(s.box("CutA"));
            EXPECT_TRUE(later.object().activeSelf()) << "later bullets pass a struck-down enemy";
        } else {
            EXPECT_EQ(b.randomInt, 0);
            EXPECT_FALSE(s.enemy("CutA").enabled()) << "cut";
            EXPECT_EQ(s.g.rig().manKilled, 1);
            EXPECT_TRUE(enemy.compareTag("Enemy"));
            // An armature without a parent shows that the cut itself took place, not just that the
            // counter moved.
            EXPECT_EQ(s.enemy("CutA").dummyArmature->parent(), nullptr);
        }
    }
    EXPECT_EQ(outcomes, (std::set<int>{0, 1})) << "both sides of the coin come up";
}

TEST(BulletHit, ACutDrawnAgainstAnEnemyThatCannotBeCutSpendsTheBulletOnly) {
    int cuts = 0;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        Shots s(seed);
        const auto before = s.nextEffects();
        BulletScript& b = s.bullet(Vec3(-4, 1, 5));
        b.triggerEnter(s.box("StandA"));
        EXPECT_FALSE(b.object().activeSelf());
        if (b.randomInt != 0) continue;
        ++cuts;
        EXPECT_TRUE(s.g.object("StandA").compareTag("Enemy"));
        EXPECT_TRUE(s.box("StandA").enabled());
        EXPECT_FALSE(before.coin->activeSelf());
        EXPECT_FALSE(before.blue->activeSelf());
        EXPECT_EQ(s.g.rig().manKilled, 0);
    }
    // Tosses of 1 skip the checks above, so without this line the test could pass with no cut ever
    // drawn.
    EXPECT_GT(cuts, 0);
}

TEST(BulletHit, TheDistanceIsMeasuredFromTheRigToTheBullet) {
    // The rig stands at z = 0, so the bullet's z is its distance: 19 hits and 20 does not, the
    // limit being exclusive. The enemy's z points to the opposite answer in each row, 10 for the
    // misses and 40 for the hit, so measuring to the enemy would fail all three.
    const struct {
        const char* name;
        Vec3 bullet, enemy;
        bool hits;
    } cases[] = {
        {"bullet far, enemy near", {0, 0, 25}, {0, 0, 10}, false},
        {"bullet exactly at the kill distance", {0, 0, 20}, {0, 0, 10}, false},
        {"bullet near, enemy far", {0, 0, 19}, {0, 0, 40}, true},
    };
    for (const auto& c : cases) {
        // Repeated over seeds because the result must not hang on the toss.
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            Shots s(seed);
            s.g.object("CutA").transform().setPosition(c.enemy);
            const auto before = s.nextEffects();
            BulletScript& b = s.bullet(c.bullet);
            b.triggerEnter(s.box("CutA"));
            if (c.hits) {
                EXPECT_FALSE(b.object().activeSelf()) << c.name;
            } else {
                SCOPED_TRACE(c.name);
                expectUntouched(s, "CutA", b, before);
            }
        }
    }
}

TEST(BulletHit, AfterTheFinishLineEveryHitWithinHalfTheDistanceIsARagdollDeath) {
    // Half of the kill distance 20 is 10, again exclusive: 9.99 kills and 10 does not. A bullet at
    // 15 would still be within reach before the finish line, but no longer is after it.
    const struct {
        float z;
        bool dies;
    } cases[] = {{8.0f, true}, {9.99f, true}, {10.0f, false}, {15.0f, false}};
    for (const auto& c : cases) {
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            Shots s(seed);
            s.g.rig().onFinish = true;
            const auto before = s.nextEffects();
            BulletScript& b = s.bullet(Vec3(0, 0, c.z));
            b.object().getComponent<Body>()->setVelocity(Vec3(0.5f, 0.0f, 1.0f));
            s.g.world.runFrame();
            // The frame may have moved the bullet and changed its speed. Both are set again so
            // that the hit happens at exactly c.z and with a known direction of flight.
            b.object().getComponent<Body>()->setVelocity(Vec3(0.5f, 0.0f, 1.0f));
            b.object().transform().setPosition(Vec3(0, 0, c.z));
            b.triggerEnter(s.box("StandA"));
            if (!c.dies) {
                SCOPED_TRACE(c.z);
                expectUntouched(s, "StandA", b, before);
                continue;
            }
            EXPECT_FALSE(b.object().activeSelf());
            EXPECT_FALSE(s.box("StandA").enabled()) << "ragdolled whatever the toss";
            EXPECT_FLOAT_EQ(s.g.rig().xAmount, 1.1f);
            EXPECT_TRUE(before.coin->activeSelf());
            EXPECT_TRUE(before.blue->activeSelf());
            s.g.world.runFrame();
            const Vec3 head = s.g.object("StandA/Head").getComponent<Body>()->velocity();
            // The flight (0.5, 0, 1) times the throw force 10 gives 5 along x and 10 along z for
            // the head of mass 1. The direction is not normalised first, which would give about
            // 4.47 and 8.94.
            EXPECT_NEAR(head.x, 5.0f, 0.05f) << "thrown along the bullet's flight";
            EXPECT_NEAR(head.z, 10.0f, 0.05f);
        }
    }
}

TEST(BulletHit, TheLaserHitFollowsTheBulletKind) {
    // An explodable bullet lends blue for colour 0 and pink for colour 3. One that is not
    // explodable lends neither, whatever its colour says.
    const struct {
        bool explodable;
        int colour;
        bool blue, pink;
    } cases[] = {
        {false, 0, false, false}, {false, 1, false, false}, {true, 0, true, false}, {true, 3, false, true}};
    for (const auto& c : cases) {
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            Shots s(seed);
            const auto before = s.nextEffects();
            BulletScript& b = s.bullet(Vec3(0, 1, 5));
            b.explodableBullet = c.explodable;
            b.laserHitColor = c.colour;
            b.triggerEnter(s.box("CutA"));
            EXPECT_EQ(before.blue->activeSelf(), c.blue) << c.explodable << c.colour;
            EXPECT_EQ(before.pink->activeSelf(), c.pink) << c.explodable << c.colour;
        }
    }
}

TEST(BulletFlight, ABulletCrossingAnEnemyWithinOneStepStillHitsIt) {
    // Fired as the rig fires: at rest, then one forward kick; mass 0.1 and a kick of 60 make
    // 600 units a second, 10 units a frame, ten times the enemy's depth.
    Shots s;
    BulletScript& b = s.bullet(Vec3(0, 1, 4));
    Body& body = *b.object().getComponent<Body>();
    body.setVelocity(Vec3(0.0f));
    body.setKinematic(true);
    body.setKinematic(false);
    body.addForce(Vec3(0.0f, 0.0f, 60.0f), ForceMode::Impulse);
    s.g.world.runFrame();
    // From z = 4 a step of 10 units ends near 14. A test for overlap at the end position alone
    // would find nothing there, so the hit has to come from the path in between.
    EXPECT_GT(b.object().transform().position().z, 11.0f) << "jumped past the enemy at z = 10 in one step";
    EXPECT_FALSE(b.object().activeSelf()) << "and still took it";
    // The seed is not varied here, so either side of the toss is accepted: a cut switches the
    // script off, a strike-down changes the tag.
    EXPECT_TRUE(!s.enemy("CutA").enabled() || s.g.object("CutA").tag() == "Untagged");
}

}  // namespace
}  // namespace ys
