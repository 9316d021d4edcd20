#pragma once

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
            .field("bannerFrame", &AdManager::bannerFrame)
            .field("multiCoin", &AdManager::multiCoin)
            .field("loadingCanvas", &AdManager::loadingCanvas)
            .method("CallInterstital", &AdManager::CallInterstital)
            .method("CallBanner", &AdManager::CallBanner);
    }

    void created() override;
    void everyFrame() override;
    void destroyed() override;

    void CallInterstital();
    void CallRewarded(int calledReward);
    /// Takes no action: the banner is loaded once the service is ready.
    void CallBanner() {}
    /// The no-advert notice's pop-up, on the level controller's `noAd` object.
    Sequence NoAdNotification();
    /// Changes to the scene at build index `sceneInt` behind a loading screen.
    Sequence LoadSceneAsyncly(int sceneInt);

    void OnTarvelAdsSdkInitialized(const std::string& adUnitId);
    void OnTarvelAdsInterstitialShownEvent(const std::string& /*adUnitId*/) {}
    void RewardedAdResultCallback(RewardedResult result);

  private:
    void restartNoAdNotification();

    SequenceHandle noAdNotice_;
};

}  // namespace ys
