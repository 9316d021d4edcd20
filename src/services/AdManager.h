#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/services/Adverts.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// The game's one contact with the advertising service, kept for the whole run: paces
/// interstitials with a countdown, shows rewarded adverts and pays the reward asked for when one
/// was watched to the end, puts up the banner frame once the service is ready, and pops the
/// no-advert notice when a rewarded advert cannot be shown.
class AdManager : public Behaviour {
  public:
    /// The ad controller: the first one created; never cleared while it lives.
    static AdManager* Instance;

    /// Ad unit ids from the build settings, one each.
    std::vector<std::string> _bannerAdUnits;
    std::vector<std::string> _interstitialAdUnits;
    std::vector<std::string> _rewardedVideoAdUnits;
    /// Reward kind of the last rewarded request: 0 loot upgrade, 1 power upgrade, 2 five-fold claim.
    int reward = 0;
    /// Seconds left before an interstitial may be shown; keeps falling below zero.
    float adCounter = 0.0f;
    /// Seconds from one advert to the next interstitial (remote "InterSaniye").
    float reklamInterval = 30.0f;
    /// The advertising service has said it is ready.
    bool canShowAds = false;
    TemplateRef bannerFrame;
    /// Coins a finished five-fold advert pays.
    int multiCoin = 0;
    /// The loading screen of `LoadSceneAsyncly`.
    TemplateRef loadingCanvas;

    static void describe(Fields<AdManager>& f) {
        f.field("reward", &AdManager::reward)
            .field("adCounter", &AdManager::adCounter)
            .field("reklamInterval", &AdManager::reklamInterval)
            .field("canShowAds", &AdManager::canShowAds)
            .field("bannerFrame", &AdManager::bannerFrame,
                   "The frame put up behind the banner once the advertising service is ready")
            .field("multiCoin", &AdManager::multiCoin)
            .field("loadingCanvas", &AdManager::loadingCanvas,
                   "The loading screen shown while a scene change by build index loads")
            .method("CallInterstital", &AdManager::CallInterstital)
            .method("CallBanner", &AdManager::CallBanner);
    }

    void created() override;
    void everyFrame() override;
    void destroyed() override;

    /// Shows an interstitial when the service has one ready and the countdown has run out.
    void CallInterstital();
    /// Shows a rewarded advert that pays reward kind `calledReward` when finished, or the
    /// no-advert notice when none can be shown.
    void CallRewarded(int calledReward);
    /// Takes no action: the banner is loaded once the service is ready.
    void CallBanner() {}
    /// The no-advert notice's pop-up, on the level controller's `noAd` object.
    Sequence NoAdNotification();
    /// Changes to the scene at build index `sceneInt` behind a loading screen.
    Sequence LoadSceneAsyncly(int sceneInt);

    /// The service is ready: adverts may be shown, and the banner goes up behind its frame.
    void OnTarvelAdsSdkInitialized(const std::string& adUnitId);
    void OnTarvelAdsInterstitialShownEvent(const std::string& /*adUnitId*/) {}
    /// Pays the kind stored in `reward` when the advert was watched to the end.
    void RewardedAdResultCallback(RewardedResult result);

  private:
    /// Reads an ad unit id of the build settings; an absent one gives no unit, with a log line.
    [[nodiscard]] std::vector<std::string> unitsAt(const char* jsonPointer) const;
    /// The advertising service, or null (said once).
    [[nodiscard]] Adverts* adverts();
    void payReward();
    void payFiveFoldClaim();
    void restartNoAdNotification();
    /// The level controller's no-advert notice, or null.
    [[nodiscard]] static SceneObject* noAdNotice();

    SequenceHandle noAdNotice_;
    /// The service calls back later than it is asked; a controller that has gone by then must
    /// not be reached. Every callback holds a weak copy.
    std::shared_ptr<AdManager*> self_;
    bool noServiceLogged_ = false;
    bool noBannerFrameLogged_ = false;
    bool noLoadingScreenLogged_ = false;
    bool noLevelLogged_ = false;
    bool noNoticeLogged_ = false;
    bool noShopLogged_ = false;
};

}  // namespace ys
