#include <gtest/gtest.h>

#include <string>

#include "combat/ObjectPooler.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystem.h"
#include "support/GameWorld.h"

namespace ys {
namespace {

using test::GameWorld;

/// The fixture level's rig settled on its second model, the Club, authored at scale 1.2.
struct FeedbackRig {
    GameWorld g;
    FeedbackRig() {
        g.load();
        g.world.runFor(0.7);
        g.rig().currentPower = 15;
        g.rig().startSequence(g.rig().LevelUp(1));
        g.world.runFor(0.8);
    }
    float clubScale() { return g.object("Player/Club").transform().localScale().x; }
};

TEST(UpgradeFeedback, BurstsAtTheRigAndSwellsTheShownModelOnItsBeat) {
    // The 0.2 s swell starts in the frame after the start; OutQuad has covered three quarters of
    // its way at half-time. The way back takes 0.1 s.
    FeedbackRig r;
    ASSERT_EQ(r.g.rig().currentGun, 1);
    ASSERT_FLOAT_EQ(r.clubScale(), 1.2f);
    ObjectPooler& pooler = *ObjectPooler::instance;
    SceneObject* effect = pooler.queue("UpgradeEffect").front();
    r.g.rig().transform().setRotation(glm::angleAxis(glm::radians(30.0f), Vec3(0.0f, 1.0f, 0.0f)));

    r.g.rig().startSequence(r.g.rig().PowerUpgradeFeedback());
    EXPECT_EQ(pooler.queue("UpgradeEffect").front(), effect) << "nothing before the next frame";

    r.g.world.runFrame();
    EXPECT_NE(pooler.queue("UpgradeEffect").front(), effect);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(effect->transform().position(), r.g.rig().transform().position());
    EXPECT_NEAR(glm::dot(effect->transform().rotation(), Quat(1.0f, 0.0f, 0.0f, 0.0f)), 1.0f, 1e-6f)
        << "the burst ignores the rig's turn";
    EXPECT_TRUE(effect->getComponent<ParticleSystem>()->isPlaying());

    r.g.world.runFrames(6);
    EXPECT_NEAR(r.clubScale(), 1.2f * 1.15f, 1e-4f) << "half-way up";
    r.g.world.runFrames(6);
    EXPECT_NEAR(r.clubScale(), 1.2f * 1.2f, 1e-4f) << "fully swollen at 0.2 s";
    r.g.world.runFrames(3);
    // Back from where the swell stood when it was asked for, a frame short of its top.
    EXPECT_NEAR(r.clubScale(), 1.2f * 1.05f, 1e-3f) << "half-way back";
    r.g.world.runFrames(3);
    EXPECT_FLOAT_EQ(r.clubScale(), 1.2f);
}

TEST(UpgradeFeedback, WithoutAPoolerSwellsAloneAndSaysSoOnce) {
    log::Capture logs;
    FeedbackRig r;
    r.g.world.destroy(r.g.object("Pooler"));
    r.g.world.runFrame();
    for (int i = 0; i < 2; ++i) {
        r.g.rig().startSequence(r.g.rig().PowerUpgradeFeedback());
        r.g.world.runFrames(13);
        EXPECT_NEAR(r.clubScale(), 1.44f, 1e-4f);
        r.g.world.runFor(0.2);
    }
    EXPECT_EQ(logs.countContaining("\"UpgradeEffect\" pool"), 1);
}

}  // namespace
}  // namespace ys
