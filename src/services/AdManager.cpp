/*
 * Decides when adverts run and what a watched one pays. created reads the unit ids and the
 * interval and starts the service; once that calls back, canShowAds opens the way for the banner,
 * interstitials and rewarded adverts. CallRewarded keeps the wanted kind in reward until
 * RewardedAdResultCallback has it paid through the shop or the level, while adCounter spaces out
 * the interstitials. Callbacks reach the controller through weak copies of self_, so one that
 * comes after destroyed does nothing. The notice and the scene load run as sequences over several
 * frames.
 */
#include "services/AdManager.h"

#include <string>
#include <utility>

#include "boot/LoadingCanvas.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/Services.h"
#include "platform/ui/UiImage.h"
#include "platform/world/World.h"
#include "shop/UpgradeManager.h"

namespace ys {

AdManager* AdManager::Instance = nullptr;

namespace {

/// The countdown an "InterSaniye" of 0 stands for.
constexpr float kDefaultInterval = 30.0f;

// Without an analytics service the event is dropped.
void sendEvent(World& world, std::string_view name, int level) {
    if (Analytics* service = analytics(world)) service->customEvent(name, level);
}

}  // namespace

// ---- Set-up ---------------------------------------------------------------------------------

std::vector<std::string> AdManager::unitsAt(const char* jsonPointer) const {
    std::string id = BuildSettings::of(world()).getString(jsonPointer, "");
    if (id.empty()) {
        log::line(std::string("AdManager: settings.json has no ad unit id at ") + jsonPointer +
                  ", so none is handed to the advertising service");
        return {};
    }
    return {std::move(id)};
}

void AdManager::created() {
    if (Instance == nullptr) Instance = this;
    // Filled before initialise is called, whose callback takes a weak copy. A weak copy of an
    // empty pointer never locks, so canShowAds would stay false.
    self_ = std::make_shared<AdManager*>(this);

    _rewardedVideoAdUnits = unitsAt("/ads/units/rewarded");
    _bannerAdUnits = unitsAt("/ads/units/banner");
    _interstitialAdUnits = unitsAt("/ads/units/interstitial");
    reklamInterval = static_cast<float>(remoteSettings(world()).getInt("InterSaniye", 30));

    if (Adverts* ads = adverts()) {
        const std::weak_ptr<AdManager*> self = self_;
        ads->initialise({_rewardedVideoAdUnits, _bannerAdUnits, _interstitialAdUnits}, [self] {
            if (const auto alive = self.lock()) (*alive)->OnTarvelAdsSdkInitialized({});
        });
    }

    // A remote 0 becomes 30 seconds. The countdown starts full, so the first interstitial waits a
    // whole interval too: with 45, until more than 45 seconds have been counted off.
    if (reklamInterval == 0.0f) reklamInterval = kDefaultInterval;
    adCounter = reklamInterval;
}

Adverts* AdManager::adverts() {
    Adverts* ads = world().service<Adverts>();
    if (ads == nullptr)
        log::once(noServiceLogged_, "AdManager: no advertising service, so no advert is shown");
    return ads;
}

void AdManager::OnTarvelAdsSdkInitialized(const std::string& /*adUnitId*/) {
    // Set before the banner setting is read, so turning BannerOn off leaves interstitials and
    // rewarded adverts working.
    canShowAds = true;
    if (!remoteSettings(world()).getBool("BannerOn", true)) return;

    if (bannerFrame) {
        world().keepAcrossLoads(bannerFrame->instantiate(world()));
    } else {
        log::once(noBannerFrameLogged_, "AdManager: no bannerFrame template, so the banner has no frame");
    }
    if (Adverts* ads = adverts()) ads->showBanner();
    sendEvent(world(), "BannerLoadCalled", world().store().getInt("Level"));
}

// ---- Every frame ----------------------------------------------------------------------------

void AdManager::everyFrame() {
    adCounter -= world().deltaTime();
    // Development key X: the no-advert notice, to look at it without an empty network.
    if (InputSystem::of(world()).keyWentDown(Key::X)) restartNoAdNotification();
}

void AdManager::destroyed() {
    // From here on a callback still held by the service finds its weak copy dead. Instance is
    // cleared only by the controller it points to, so a second one going away leaves the first in
    // place.
    self_.reset();
    if (Instance == this) Instance = nullptr;
}

// ---- Adverts --------------------------------------------------------------------------------

void AdManager::CallInterstital() {
    // The count must be below zero; at exactly 0 it still waits.
    if (!canShowAds || adCounter >= 0.0f) return;
    Adverts* ads = adverts();
    if (ads == nullptr || !ads->interstitialReady()) return;

    const std::weak_ptr<AdManager*> self = self_;
    ads->showInterstitial([self](const std::string& adUnitId) {
        if (const auto alive = self.lock()) (*alive)->OnTarvelAdsInterstitialShownEvent(adUnitId);
    });
    // Sends the stored level less one: 8 in the store goes out as 7.
    sendEvent(world(), "InterShowed", world().store().getInt("Level") - 1);
    // Restarted on asking for the advert; the shown callback does nothing.
    adCounter = reklamInterval;
}

void AdManager::CallRewarded(int calledReward) {
    // Stored even if no advert can be shown. The result callback brings no kind with it, so
    // payReward reads this one later.
    reward = calledReward;
    Adverts* ads = canShowAds ? adverts() : nullptr;
    if (ads == nullptr || !ads->rewardedAvailable()) {
        restartNoAdNotification();
        return;
    }
    const std::weak_ptr<AdManager*> self = self_;
    ads->showRewarded([self](RewardedResult result) {
        if (const auto alive = self.lock()) (*alive)->RewardedAdResultCallback(result);
    });
}

void AdManager::RewardedAdResultCallback(RewardedResult result) {
    // A finished advert pays and a skipped one does not, but both restart the interstitial
    // countdown. A failed one leaves it running and shows the notice.
    switch (result) {
        case RewardedResult::Failed:
            log::line("Fail ad");
            restartNoAdNotification();
            return;
        case RewardedResult::Skipped:
            adCounter = reklamInterval;
            log::line("EditorSkipped");
            return;
        case RewardedResult::Finished:
            adCounter = reklamInterval;
            log::line("EditorFinished");
            payReward();
            return;
    }
    log::line("No ad rewarded");
}

void AdManager::payReward() {
    switch (reward) {
        case 0:
        case 1:
            if (UpgradeManager::instance == nullptr) {
                log::once(noShopLogged_,
                          "AdManager: no upgrade shop in this scene, so the upgrade is not paid");
                return;
            }
            if (reward == 0)
                UpgradeManager::instance->LootUpgradeRewardedReward();
            else
                UpgradeManager::instance->PowerUpgradeRewardedReward();
            return;
        case 2:
            payFiveFoldClaim();
            return;
        default:
            return;
    }
}

void AdManager::payFiveFoldClaim() {
    GameManager* level = GameManager::instance;
    if (level == nullptr) {
        log::once(noLevelLogged_, "AdManager: no level controller, so the five-fold claim is not paid");
        return;
    }
    // The plain claim stays on screen while the advert plays; a player who took it meanwhile
    // has been paid and sent on, and paying here as well would pay the same win twice.
    if (level->claimed()) {
        log::line("AdManager: the reward of this win was already claimed, so the advert pays nothing");
        return;
    }
    Store& store = world().store();
    // The coins and the claim's next position are one moment: apart, a kill between them would
    // leave the claim to be paid again.
    Store::Moment claim(store);
    // multiCoin is paid as it stands, with no multiplying here. The moment opened above lasts to
    // the end of the method, so nextLevel runs inside it too.
    GameManager::changeCoins(store, multiCoin, store.getInt("Level") - 1, "claim x5");
    level->multi = true;
    // Last: without a coin burst the next level loads right here.
    level->nextLevel(false);
}

// ---- No-advert notice -----------------------------------------------------------------------

SceneObject* AdManager::noAdNotice() {
    // Looked up afresh on each call, because the notice belongs to the level and changes with it.
    return GameManager::instance != nullptr ? GameManager::instance->noAd : nullptr;
}

void AdManager::restartNoAdNotification() {
    // The handle lets a new request take over from a pop-up still running, so that two sequences
    // do not move one box.
    noAdNotice_ = restartSequence(noAdNotice_, NoAdNotification());
}

Sequence AdManager::NoAdNotification() {
    SceneObject* notice = noAdNotice();
    if (notice == nullptr) {
        log::once(noNoticeLogged_, "AdManager: the level controller has no noAd notice to show");
        co_return;
    }
    TweenEngine& tweens = world().tweens();
    Transform& box = notice->transform();
    // Ends the tweens of an earlier pop-up, which would otherwise pull against the start values
    // set next.
    tweens.kill(&box);
    box.setLocalScale(Vec3(0.0f));
    box.setLocalPosition(Vec3(0.0f));
    tweens.scale(box, Vec3(1.0f), 0.2f);
    tweens.localMoveY(box, 300.0f, 0.3f);
    // Counted from the start of the tweens: growing ends at 0.2 s, rising at 0.3 s and the shrink
    // starts at 0.6 s, so the whole pop-up takes about 0.7 s.
    co_await seconds(0.6);

    // This controller outlives the level: a notice of a level that has gone is not touched.
    if (noAdNotice() != notice) co_return;
    tweens.scale(box, Vec3(0.0f), 0.1f);
}

// ---- Scene change ---------------------------------------------------------------------------

Sequence AdManager::LoadSceneAsyncly(int sceneInt) {
    co_await seconds(0.5);
    const std::shared_ptr<AsyncLoad> load = world().scenes().loadSceneAsync(sceneInt);

    SceneObject* screen = nullptr;
    UiImage* fill = nullptr;
    if (loadingCanvas) {
        screen = &loadingCanvas->instantiate(world());
        // The screen has to outlive the old scene, or the swap would take it away in mid-loop,
        // along with the fill image inside it.
        world().keepAcrossLoads(*screen);
        if (const auto* holder = screen->getComponentInChildren<LoadingCanvas>()) fill = holder->fillImage;
    } else {
        log::once(noLoadingScreenLogged_,
                  "AdManager: no loadingCanvas template, so the load shows no screen");
    }
    log::line("LoadingCoroutineStarted");

    while (!load->isDone()) {
        log::line("LoadingCoroutineFinished");
        if (fill != nullptr) fill->fillAmount = load->progress();
        // Hidden before the swap, so the new level's first frame is not covered.
        if (load->progress() >= 0.9f && screen != nullptr) screen->setActive(false);
        co_await nextFrame();
    }
    co_await nextFrame();
    // A load can go from below 0.9 to done between two frames, and then the hiding in the loop
    // never runs; this covers that case.
    if (screen != nullptr) screen->setActive(false);
    if (fill != nullptr) fill->fillAmount = 1.0f;
}

}  // namespace ys
