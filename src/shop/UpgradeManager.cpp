#include "shop/UpgradeManager.h"

namespace ys {

UpgradeManager* UpgradeManager::instance = nullptr;

void UpgradeManager::created() {
    instance = this;
}

void UpgradeManager::beforeFirstFrame() {
    UpgradeUI();
}

void UpgradeManager::destroyed() {
    if (instance == this) instance = nullptr;
}

void UpgradeManager::PowerUpgrade() {}
void UpgradeManager::LootUpgrade() {}
void UpgradeManager::PowerUpgradeRewardedButton() {}
void UpgradeManager::LootUpgradeRewardedButton() {}
void UpgradeManager::PowerUpgradeRewardedReward() {}
void UpgradeManager::LootUpgradeRewardedReward() {}
void UpgradeManager::UpgradeUI() {}

}  // namespace ys
