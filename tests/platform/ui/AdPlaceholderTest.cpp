#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/data/EventOutbox.h"
#include "platform/services/Adverts.h"
#include "platform/ui/AdPlaceholder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestWorld.h"

namespace ys {
namespace {

/// A local network showing its adverts as placeholder cards, initialised.
struct CardScene {
    test::UiWorld ui{1080, 1920};
    World& world = ui.world;
    LocalAdNetwork& ads = LocalAdNetwork::of(world);
    AdPlaceholderPresenter presenter{world};
    std::optional<RewardedResult> result;

    CardScene() {
        LocalAdSettings settings;
        settings.outcome = RewardedResult::Failed;  // a card decides the outcome, not this
        ads.setSettings(settings);
        ads.setPresenter(&presenter);
        ads.initialise({}, {});
        world.runFrame();
    }
    void showRewarded() {
        ads.showRewarded([this](RewardedResult r) { result = r; });
        world.runFrame();
    }
    AdPlaceholder* card() const { return world.findComponent<AdPlaceholder>(); }
    static void press(SceneObject* button) {
        ASSERT_NE(button, nullptr);
        button->getComponent<Button>()->click();
    }
    std::vector<std::string> adEvents() {
        std::vector<std::string> names;
        for (const auto& e : world.outbox().byService("ads")) names.push_back(e.name);
        return names;
    }
};

TEST(AdPlaceholder, ARewardedCardCountsDownAndCanBeSkippedUntilItCanBeClosed) {
    CardScene s;
    s.showRewarded();
    AdPlaceholder* card = s.card();
    ASSERT_NE(card, nullptr);
    SceneObject* countdownObject = s.world.find("Countdown");
    ASSERT_NE(countdownObject, nullptr);
    const Text& countdown = *countdownObject->getComponent<Text>();
    EXPECT_EQ(countdown.text, "5");
    EXPECT_TRUE(card->skipButton()->activeInHierarchy());
    EXPECT_FALSE(card->closeButton()->activeInHierarchy());

    s.world.runFor(AdPlaceholder::kSeconds / 2);
    EXPECT_EQ(countdown.text, "3") << "whole seconds left, rounded up";
    CardScene::press(card->closeButton());  // not yet: closing early is what skip is for
    s.world.runFrame();
    EXPECT_NE(s.card(), nullptr);
    EXPECT_FALSE(s.result.has_value());

    CardScene::press(card->skipButton());
    s.world.runFrame();
    EXPECT_EQ(s.result, RewardedResult::Skipped);
    EXPECT_EQ(s.card(), nullptr) << "the card goes when the advert ends";
}

TEST(AdPlaceholder, ARewardedCardWatchedToTheEndFinishes) {
    CardScene s;
    s.showRewarded();
    AdPlaceholder* card = s.card();
    ASSERT_NE(card, nullptr);
    s.world.runFor(AdPlaceholder::kSeconds);
    EXPECT_TRUE(card->closeButton()->activeInHierarchy());
    EXPECT_FALSE(card->skipButton()->activeInHierarchy());
    CardScene::press(card->skipButton());  // gone with the countdown: no late skip
    EXPECT_FALSE(s.result.has_value());

    CardScene::press(card->closeButton());
    s.world.runFrame();
    EXPECT_EQ(s.result, RewardedResult::Finished);
    EXPECT_EQ(s.card(), nullptr);
    const std::vector<std::string> expected = {"initialise", "initialised", "showRewarded", "impression",
                                               "rewardedResult"};
    EXPECT_EQ(s.adEvents(), expected);
}

TEST(AdPlaceholder, AnInterstitialCardCannotBeSkippedAndClosesAfterItsCountdown) {
    CardScene s;
    int shown = 0;
    s.ads.showInterstitial([&](const std::string&) { ++shown; });
    s.world.runFrame();
    AdPlaceholder* card = s.card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(card->skipButton(), nullptr);
    card->skip();
    s.world.runFrame();
    EXPECT_NE(s.card(), nullptr) << "an interstitial has no skip";

    s.world.runFor(AdPlaceholder::kSeconds);
    CardScene::press(card->closeButton());
    s.world.runFrame();
    EXPECT_EQ(s.card(), nullptr);
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace ys
