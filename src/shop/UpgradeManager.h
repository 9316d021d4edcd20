#pragma once

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// The shop on the start screen: power (every level starts one power step higher) and loot (the
/// level reward's multiplier grows by 0.1), each bought with coins at a price that doubles up to
/// 9600, or, when coins are short, with a rewarded advert where the upgrade mode offers one.
class UpgradeManager : public Behaviour {
  public:
    /// The shop of the loaded scene (the last one created).
    static UpgradeManager* instance;

    SceneObject* powerButtonActive = nullptr;
    SceneObject* powerButtonInActive = nullptr;
    SceneObject* powerButtonRewarded = nullptr;
    SceneObject* lootButtonActive = nullptr;
    SceneObject* lootButtonInActive = nullptr;
    SceneObject* lootButtonRewarded = nullptr;
    /// Remote "UpgradeMode": when an unaffordable upgrade offers its advert button.
    int upgradeMode = 1;
    /// Last coin purchase since the shop was made: 0 none, 1 power, 2 loot.
    int lastBought = 0;
    /// Upgrades of each kind paid by adverts since the shop was made.
    int powerRewardAmount = 0;
    int lootRewardAmount = 0;

    static void describe(Fields<UpgradeManager>& f) {
        f.field("powerButtonActive", &UpgradeManager::powerButtonActive)
            .field("powerButtonInActive", &UpgradeManager::powerButtonInActive)
            .field("powerButtonRewarded", &UpgradeManager::powerButtonRewarded)
            .field("lootButtonActive", &UpgradeManager::lootButtonActive)
            .field("lootButtonInActive", &UpgradeManager::lootButtonInActive)
            .field("lootButtonRewarded", &UpgradeManager::lootButtonRewarded)
            .field("upgradeMode", &UpgradeManager::upgradeMode)
            .field("lastBought", &UpgradeManager::lastBought)
            .field("powerRewardAmount", &UpgradeManager::powerRewardAmount)
            .field("lootRewardAmount", &UpgradeManager::lootRewardAmount)
            .method("PowerUpgrade", &UpgradeManager::PowerUpgrade)
            .method("LootUpgrade", &UpgradeManager::LootUpgrade)
            .method("PowerUpgradeRewardedButton", &UpgradeManager::PowerUpgradeRewardedButton)
            .method("LootUpgradeRewardedButton", &UpgradeManager::LootUpgradeRewardedButton);
    }

    void created() override;
    void beforeFirstFrame() override;
    void destroyed() override;

    void PowerUpgrade();
    void LootUpgrade();
    void PowerUpgradeRewardedButton();
    void LootUpgradeRewardedButton();
    void PowerUpgradeRewardedReward();
    void LootUpgradeRewardedReward();

  private:
    void UpgradeUI();
};

}  // namespace ys
