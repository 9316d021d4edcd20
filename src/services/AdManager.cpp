#include "services/AdManager.h"

namespace ys {

AdManager* AdManager::Instance = nullptr;

void AdManager::created() {
    if (Instance == nullptr) Instance = this;
}

void AdManager::everyFrame() {}

void AdManager::destroyed() {
    if (Instance == this) Instance = nullptr;
}

void AdManager::CallInterstital() {}

void AdManager::CallRewarded(int calledReward) {
    reward = calledReward;
}

Sequence AdManager::NoAdNotification() {
    co_return;
}

Sequence AdManager::LoadSceneAsyncly(int /*sceneInt*/) {
    co_return;
}

void AdManager::OnTarvelAdsSdkInitialized(const std::string& /*adUnitId*/) {
    canShowAds = true;
}

void AdManager::RewardedAdResultCallback(RewardedResult /*result*/) {}

void AdManager::restartNoAdNotification() {}

}  // namespace ys
