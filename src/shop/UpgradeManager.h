#pragma once

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

class GunParentScript;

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
        f.field("powerButtonActive", &UpgradeManager::powerButtonActive,
                "The power upgrade's button that buys it with coins")
            .field("powerButtonInActive", &UpgradeManager::powerButtonInActive,
                   "The power upgrade's button shown when coins fall short")
            .field("powerButtonRewarded", &UpgradeManager::powerButtonRewarded,
                   "The power upgrade's button that offers it for a rewarded advert")
            .field("lootButtonActive", &UpgradeManager::lootButtonActive,
                   "The loot upgrade's button that buys it with coins")
            .field("lootButtonInActive", &UpgradeManager::lootButtonInActive,
                   "The loot upgrade's button shown when coins fall short")
            .field("lootButtonRewarded", &UpgradeManager::lootButtonRewarded,
                   "The loot upgrade's button that offers it for a rewarded advert")
            .field("upgradeMode", &UpgradeManager::upgradeMode)
            .field("lastBought", &UpgradeManager::lastBought)
            .field("powerRewardAmount", &UpgradeManager::powerRewardAmount)
            .field("lootRewardAmount", &UpgradeManager::lootRewardAmount)
            .method("PowerUpgrade", &UpgradeManager::PowerUpgrade)
            .method("LootUpgrade", &UpgradeManager::LootUpgrade)
            .method("PowerUpgradeRewardedButton", &UpgradeManager::PowerUpgradeRewardedButton)
            .method("LootUpgradeRewardedButton", &UpgradeManager::LootUpgradeRewardedButton);
    }

    /// The price after one upgrade of its kind: doubled, up to the ceiling of 9600.
    [[nodiscard]] static int nextPrice(int price);

    void created() override;
    void beforeFirstFrame() override;
    void destroyed() override;

    /// Buys one power upgrade with coins, if they reach its price.
    void PowerUpgrade();
    /// Buys one loot upgrade with coins, if they reach its price.
    void LootUpgrade();
    /// Asks the ad controller for an advert that pays a power upgrade.
    void PowerUpgradeRewardedButton();
    /// Asks the ad controller for an advert that pays a loot upgrade.
    void LootUpgradeRewardedButton();
    /// A power upgrade for a watched advert: no coins, no feedback on the rig.
    void PowerUpgradeRewardedReward();
    /// A loot upgrade for a watched advert.
    void LootUpgradeRewardedReward();

  private:
    /// Rewrites every label and picks each upgrade's button.
    void UpgradeUI();
    /// Shows one of an upgrade's three buttons and hides the other two; `kind` is its
    /// `lastBought` value.
    void chooseButton(bool affordable, int kind, int rewardCount, SceneObject* active, SceneObject* inactive,
                      SceneObject* rewarded) const;
    void callRewarded(int kind);
    void sendEvent(const char* name);
    /// Raises the running rig's power by one and shows it; the rig, or null with one log line.
    GunParentScript* raiseRigPower();

    bool noLevelLogged_ = false;
    bool noRigLogged_ = false;
    bool noAdControllerLogged_ = false;
    bool noButtonLogged_ = false;
};

}  // namespace ys
