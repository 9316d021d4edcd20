/*
 * Puts placeholder adverts on a test screen and follows them from the network's show call to their
 * outcome. The local network passes each advert to a presenter, which builds a card or a banner
 * strip in the world; pressing the card's buttons sends the outcome back through the network to
 * the caller and into the event outbox. CardScene wires these together for most tests, while two
 * banner tests build their own world to vary the screen size or the moment the presenter arrives.
 * Cards and banners are looked for after a frame where their coming or going may take one.
 */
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
    // Has to come first: the world reference, the network and the presenter below are all
    // initialised from it, in the order they are declared.
    test::UiWorld ui{1080, 1920};
    World& world = ui.world;
    LocalAdNetwork& ads = LocalAdNetwork::of(world);
    AdPlaceholderPresenter presenter{world};
    // Empty until the network reports an outcome, which lets the tests tell "not yet" from any
    // result.
    std::optional<RewardedResult> result;

    CardScene() {
        LocalAdSettings settings;
        settings.outcome = RewardedResult::Failed;  // a card decides the outcome, not this
        ads.setSettings(settings);
        // Set before initialise(), so adverts shown by the tests go to cards from the start.
        ads.setPresenter(&presenter);
        ads.initialise({}, {});
        world.runFrame();
    }
    void showRewarded() {
        // The callback holds `this`, so the scene has to outlive the advert. The frame after it
        // gives the card time to appear before a test looks for it.
        ads.showRewarded([this](RewardedResult r) { result = r; });
        world.runFrame();
    }
    // Looks the card up afresh on each call and gives null once it is gone, so the tests use this,
    // not a kept pointer, to check that a card has closed.
    AdPlaceholder* card() const { return world.findComponent<AdPlaceholder>(); }
    // Calls click() on the component directly, with no pointer or hit test in between, so it can
    // also press a button that is hidden. The assertion returns from this function alone, not from
    // the calling test.
    static void press(SceneObject* button) {
        ASSERT_NE(button, nullptr);
        button->getComponent<Button>()->click();
    }
    // Names of the advert events in the order the outbox gives them, so a test can compare the
    // whole sequence at once.
    std::vector<std::string> adEvents() {
        std::vector<std::string> names;
        for (const auto& e : world.outbox().byService("ads")) names.push_back(e.name);
        return names;
    }
};

// While the countdown runs, skip is on offer and close is not. Pressing close early must change
// nothing, and pressing skip ends the advert as Skipped.
TEST(AdPlaceholder, ARewardedCardCountsDownAndCanBeSkippedUntilItCanBeClosed) {
    CardScene s;
    s.showRewarded();
    AdPlaceholder* card = s.card();
    ASSERT_NE(card, nullptr);
    SceneObject* countdownObject = s.world.find("Countdown");
    ASSERT_NE(countdownObject, nullptr);
    // Belongs to the card, so it is read only while the card is still up.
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
    // The `card` pointer from above is stale by now; a fresh lookup is what tells that the card
    // has gone.
    EXPECT_EQ(s.card(), nullptr) << "the card goes when the advert ends";
}

// At the end of the countdown the two buttons swap, and from then on Finished is the outcome to
// expect: a press on the hidden skip button must not report anything.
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
    // The complete list, so it also shows that one impression and one result were sent and that
    // the late skip press left no event.
    const std::vector<std::string> expected = {"initialise", "initialised", "showRewarded", "impression",
                                               "rewardedResult"};
    EXPECT_EQ(s.adEvents(), expected);
}

// An interstitial reports that it was shown, not how it ended: the callback has run once while the
// card is up, and closing must not run it again.
TEST(AdPlaceholder, AnInterstitialCardCannotBeSkippedAndClosesAfterItsCountdown) {
    CardScene s;
    int shown = 0;
    s.ads.showInterstitial([&](const std::string&) { ++shown; });
    s.world.runFrame();
    AdPlaceholder* card = s.card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(card->skipButton(), nullptr);
    // There is no button to press, so the test calls skip() itself to show that the card refuses
    // it too.
    card->skip();
    s.world.runFrame();
    EXPECT_NE(s.card(), nullptr) << "an interstitial has no skip";

    s.world.runFor(AdPlaceholder::kSeconds);
    CardScene::press(card->closeButton());
    s.world.runFrame();
    EXPECT_EQ(s.card(), nullptr);
    EXPECT_EQ(shown, 1);
}

// ---- Banner ---------------------------------------------------------------------------------

TEST(AdPlaceholderBanner, TheBannerIsAStripReadingAdvertInsideTheBottomTenth) {
    // Three sizes, the last one wider for its height than the others, so a strip placed by fixed
    // pixels or for one shape would fall outside the limits.
    for (const Vec2 screen : {Vec2(1080, 1920), Vec2(540, 960), Vec2(1668, 2388)}) {
        test::UiWorld ui{static_cast<int>(screen.x), static_cast<int>(screen.y)};
        LocalAdNetwork& ads = LocalAdNetwork::of(ui.world);
        AdPlaceholderPresenter presenter{ui.world};
        ads.setPresenter(&presenter);
        ads.initialise({}, {});
        ui.world.runFrame();
        ads.showBanner();
        ASSERT_NE(presenter.banner(), nullptr);

        SceneObject* card = presenter.banner()->findChild("Card");
        ASSERT_NE(card, nullptr);
        const auto corners = ui.corners(*card);
        // Screen y grows downwards here: corner 0 is at the top and corner 2 at the bottom. On a
        // screen 1920 high, the strip must start at 1728 or below.
        EXPECT_GE(corners[0].y, screen.y * 0.9f) << "its top edge is in the bottom tenth";
        EXPECT_LE(corners[2].y, screen.y) << "its bottom edge is on the screen";
        EXPECT_GT(corners[1].x - corners[0].x, screen.x * 0.8f) << "most of the width";
        const Text* title = card->findChild("Title")->getComponent<Text>();
        EXPECT_EQ(title->text, "ADVERT");
        // The presenter is a local that goes away before the world does, so the network lets go of
        // it first.
        ads.setPresenter(nullptr);
    }
}

TEST(AdPlaceholderBanner, TheBannerStaysAcrossLoadsUntilItIsHidden) {
    CardScene s;
    s.ads.showBanner();
    s.ads.showBanner();
    int banners = 0;
    // Counts by name across all objects, since a lookup would stop at one strip and could not
    // reveal a second.
    s.world.forEachObject([&](SceneObject& o) { banners += o.name() == "AdBanner" ? 1 : 0; });
    EXPECT_EQ(banners, 1) << "a second load of a banner that is up changes nothing";
    SceneObject* banner = s.presenter.banner();
    ASSERT_NE(banner, nullptr);
    // Clears the scene's objects as a scene load would; the banner has to be the same object
    // afterwards, not a new one.
    s.world.destroySceneObjects();
    EXPECT_EQ(s.presenter.banner(), banner) << "kept across scene loads";

    s.ads.hideBanner();
    // The strip is looked for after a frame, so hiding may take until then to remove it from the
    // world.
    s.world.runFrame();
    EXPECT_EQ(s.presenter.banner(), nullptr);
    EXPECT_EQ(s.world.find("AdBanner"), nullptr);
}

TEST(AdPlaceholderBanner, ABannerWithNothingToShowPutsUpNoStrip) {
    CardScene s;
    LocalAdSettings empty;
    // With no advert to fill it, the banner must not leave an empty strip on the screen. The
    // setting is changed after initialising and has to apply to the next banner.
    empty.bannerFill = false;
    s.ads.setSettings(empty);
    s.ads.showBanner();
    EXPECT_EQ(s.presenter.banner(), nullptr);
}

TEST(AdPlaceholderBanner, ABannerThatIsUpMovesToTheNextPresenter) {
    test::UiWorld ui{1080, 1920};
    LocalAdNetwork& ads = LocalAdNetwork::of(ui.world);
    ads.initialise({}, {});
    ui.world.runFrame();
    ads.showBanner();  // headless: nothing to see

    AdPlaceholderPresenter presenter{ui.world};
    // The strip is expected as soon as this returns, with no frame run in between.
    ads.setPresenter(&presenter);
    EXPECT_NE(presenter.banner(), nullptr) << "a presenter set later shows the banner that is up";
    ads.setPresenter(nullptr);
    ui.world.runFrame();
    EXPECT_EQ(ui.world.find("AdBanner"), nullptr) << "and takes it down when it goes";
    // Whether a banner is up is the network's own state; the presenter just draws it, so taking
    // the presenter away must not hide the banner.
    EXPECT_TRUE(ads.bannerShowing()) << "the network's banner itself is still up";
}

}  // namespace
}  // namespace ys
