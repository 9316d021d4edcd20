/*
 * Sells the two upgrades and keeps the shop's display in step with them. Levels, prices, coins and
 * the loot multiplier live in the store, while the last purchase and the advert counts live only
 * in this component. Each upgrade writes the store first, then raises the running rig's power if
 * it is a power upgrade, then updates the component's own counters, and calls UpgradeUI() last.
 * That order matters, because UpgradeUI() rereads the store and chooseButton() reads the counters
 * to decide which button to show.
 */
#include "shop/UpgradeManager.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/services/Analytics.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"
#include "services/AdManager.h"
#include "track/GateEffect.h"

namespace ys {

UpgradeManager* UpgradeManager::instance = nullptr;

namespace {

// Doubling from 150 reaches the ceiling exactly, after six upgrades: 300, 600, 1200, 2400, 4800,
// 9600.
constexpr int kStartPrice = 150;
constexpr int kPriceCeiling = 9600;

// Labels are optional: a null one is skipped, so callers need no check of their own.
void setText(Text* text, const std::string& value) {
    if (text != nullptr) text->text = value;
}

void setActiveIfAny(SceneObject* object, bool active) {
    if (object != nullptr) object->setActive(active);
}

/// One more of a stored count, staying at the top of the int range as the rig's power does.
void countUp(Store& store, const char* key) {
    // The 1LL makes the sum 64-bit, so a count already at the int limit is clamped instead of
    // overflowing.
    store.setInt(key, saturatedPower(store.getInt(key) + 1LL));
}

}  // namespace

int UpgradeManager::nextPrice(int price) {
    // In 64 bits: a price written by hand near the int limit must not overflow on doubling.
    const long long doubled = 2LL * price;
    if (doubled >= kPriceCeiling) return kPriceCeiling;
    // Only a negative price can need this lower bound, since large ones have already returned the
    // ceiling.
    return static_cast<int>(std::max<long long>(doubled, std::numeric_limits<int>::min()));
}

// ---- Set-up ---------------------------------------------------------------------------------

void UpgradeManager::created() {
    Store& store = world().store();
    // Zero counts as not set yet for all five values, so the first run starts at level 1, price
    // 150 and multiplier 1. Values already stored are kept, and the prices must be in place before
    // UpgradeUI() compares them with the coins.
    if (store.getInt("PowerLevel") == 0) store.setInt("PowerLevel", 1);
    if (store.getInt("LootLevel") == 0) store.setInt("LootLevel", 1);
    if (store.getInt("PowerUpgradePrice") == 0) store.setInt("PowerUpgradePrice", kStartPrice);
    if (store.getInt("LootUpgradePrice") == 0) store.setInt("LootUpgradePrice", kStartPrice);
    if (store.getFloat("LootMultiplier") == 0.0f) store.setFloat("LootMultiplier", 1.0f);

    instance = this;
    lastBought = 0;
    // Replaces whatever mode the scene gave; 1 is the fallback when there is no remote value.
    upgradeMode = remoteSettings(world()).getInt("UpgradeMode", 1);
}

void UpgradeManager::beforeFirstFrame() {
    UpgradeUI();
}

void UpgradeManager::destroyed() {
    if (instance == this) instance = nullptr;
}

// ---- Buying with coins ----------------------------------------------------------------------

void UpgradeManager::PowerUpgrade() {
    Store& store = world().store();
    const int price = store.getInt("PowerUpgradePrice");
    // This check, not the button's state, is what refuses a purchase: in a mode other than 0, 1
    // and 2 the coin button can stay up after the coins run short. Coins equal to the price are
    // enough.
    if (store.getInt("Coin") < price) return;
    {
        // Groups the writes that make up one purchase; the block ends before the rig and the
        // labels are touched.
        Store::Moment purchase(store);
        countUp(store, "StartPower");
        countUp(store, "PowerLevel");
        // Widened before the sign is changed, because negating the lowest int would overflow.
        GameManager::changeCoins(store, -static_cast<long long>(price), store.getInt("Level"),
                                 "upgrade power");
        store.setInt("PowerUpgradePrice", nextPrice(price));
    }
    // Without a rig the purchase still stands and only the feedback is skipped; the stored
    // StartPower already holds the gain.
    if (GunParentScript* rig = raiseRigPower()) startSequence(rig->PowerUpgradeFeedback());
    // Must be set before UpgradeUI(), which may now offer the advert for this kind if the next
    // price is out of reach.
    lastBought = 1;
    UpgradeUI();
}

void UpgradeManager::LootUpgrade() {
    Store& store = world().store();
    const int price = store.getInt("LootUpgradePrice");
    if (store.getInt("Coin") < price) return;
    {
        Store::Moment purchase(store);
        // Two upgrades from the starting 1.0 give about 1.2. Unlike the counts, the multiplier has
        // no upper clamp here.
        store.setFloat("LootMultiplier", store.getFloat("LootMultiplier") + 0.1f);
        countUp(store, "LootLevel");
        GameManager::changeCoins(store, -static_cast<long long>(price), store.getInt("Level"),
                                 "upgrade loot");
        store.setInt("LootUpgradePrice", nextPrice(price));
    }
    lastBought = 2;
    UpgradeUI();
}

// ---- Paying with adverts --------------------------------------------------------------------

void UpgradeManager::PowerUpgradeRewardedButton() {
    // The ad controller's numbering is its own: 1 for power and 0 for loot, whereas lastBought
    // uses 1 and 2.
    callRewarded(1);
    sendEvent("PowerUpgradeRwButton");
}

void UpgradeManager::LootUpgradeRewardedButton() {
    callRewarded(0);
    sendEvent("LootUpgradeRwButton");
}

void UpgradeManager::PowerUpgradeRewardedReward() {
    sendEvent("PowerUpgradeRwWatched");
    Store& store = world().store();
    {
        Store::Moment reward(store);
        countUp(store, "StartPower");
        countUp(store, "PowerLevel");
        // An upgrade paid by an advert costs no coins but still doubles the price of the next one.
        store.setInt("PowerUpgradePrice", nextPrice(store.getInt("PowerUpgradePrice")));
    }
    raiseRigPower();
    // Raised before UpgradeUI(), so that mode 1 withdraws the advert button at once. lastBought
    // stays as it was, since it records coin purchases only.
    ++powerRewardAmount;
    UpgradeUI();
}

void UpgradeManager::LootUpgradeRewardedReward() {
    sendEvent("LootUpgradeRwWatched");
    Store& store = world().store();
    {
        Store::Moment reward(store);
        store.setFloat("LootMultiplier", store.getFloat("LootMultiplier") + 0.1f);
        countUp(store, "LootLevel");
        store.setInt("LootUpgradePrice", nextPrice(store.getInt("LootUpgradePrice")));
    }
    ++lootRewardAmount;
    UpgradeUI();
}

void UpgradeManager::callRewarded(int kind) {
    if (AdManager* ads = AdManager::Instance) {
        ads->CallRewarded(kind);
    } else {
        // The flag belongs to this component, so repeated presses log the line once per shop.
        log::once(noAdControllerLogged_, "UpgradeManager: there is no ad controller, so no advert is shown");
    }
}

void UpgradeManager::sendEvent(const char* name) {
    // Every event carries the stored level; without an analytics service nothing is sent.
    if (Analytics* service = analytics(world())) service->customEvent(name, world().store().getInt("Level"));
}

GunParentScript* UpgradeManager::raiseRigPower() {
    // The store's StartPower is the caller's business; this changes only the rig in the running
    // scene, so the upgrade is felt without a reload.
    GunParentScript* rig = GunParentScript::instance;
    if (rig == nullptr) {
        log::once(noRigLogged_,
                  "UpgradeManager: the scene has no rig, so power upgrades count from the next level on");
        return nullptr;
    }
    // Saturated, as every other change of the power is.
    rig->currentPower = saturatedPower(static_cast<long long>(rig->currentPower) + 1);
    // Before its first frame the rig has not bound its label yet; it is the level controller's.
    Text* label = rig->powerText;
    if (label == nullptr && GameManager::instance != nullptr) label = GameManager::instance->powerText;
    // As the rig itself writes it.
    setText(label, GunParentScript::powerLabel(rig->currentPower));
    return rig;
}

// ---- Labels and buttons ---------------------------------------------------------------------

void UpgradeManager::UpgradeUI() {
    // Rereads everything on each call, so it can follow any change to the store without being told
    // what changed.
    const Store& store = world().store();
    const int coin = store.getInt("Coin");
    const int powerPrice = store.getInt("PowerUpgradePrice");
    const int lootPrice = store.getInt("LootUpgradePrice");

    if (GameManager* level = GameManager::instance) {
        const std::string powerLevel = "LEVEL " + std::to_string(store.getInt("PowerLevel"));
        const std::string lootLevel = "LEVEL " + std::to_string(store.getInt("LootLevel"));
        setText(level->coinText, std::to_string(coin));
        setText(level->powerCostText, std::to_string(powerPrice));
        setText(level->powerCostTextInactive, std::to_string(powerPrice));
        setText(level->lootCostText, std::to_string(lootPrice));
        setText(level->lootCostTextInactive, std::to_string(lootPrice));
        // Each upgrade has three buttons with a level label of their own, so all three are kept
        // current, including those now hidden.
        for (Text* text : {level->powerLevelText, level->powerLevelTextInactive, level->powerLevelTextAd})
            setText(text, powerLevel);
        for (Text* text : {level->lootLevelText, level->lootLevelTextInactive, level->lootLevelTextAd})
            setText(text, lootLevel);
    } else {
        log::once(noLevelLogged_,
                  "UpgradeManager: the scene has no level controller, so the shop shows no labels");
    }

    // Only reported: chooseButton() copes with null buttons, so the others still work.
    if (powerButtonActive == nullptr || powerButtonInActive == nullptr || powerButtonRewarded == nullptr ||
        lootButtonActive == nullptr || lootButtonInActive == nullptr || lootButtonRewarded == nullptr)
        log::once(noButtonLogged_, "UpgradeManager on \"" + object().path() +
                                       "\": a button of the shop is not set in the scene; it is left out");

    // Uses the same comparison as the purchase itself, so a button shown as affordable is one that
    // PowerUpgrade() accepts.
    chooseButton(coin >= powerPrice, 1, powerRewardAmount, powerButtonActive, powerButtonInActive,
                 powerButtonRewarded);
    chooseButton(coin >= lootPrice, 2, lootRewardAmount, lootButtonActive, lootButtonInActive,
                 lootButtonRewarded);
}

void UpgradeManager::chooseButton(bool affordable, int kind, int rewardCount, SceneObject* active,
                                  SceneObject* inactive, SceneObject* rewarded) const {
    // With enough coins the mode does not matter. Example in mode 1: 200 coins buy power at 150,
    // leaving 50 against a new price of 300; lastBought is 1 and no advert has been taken, so the
    // power advert button appears. Once that advert is rewarded the count is 1 and the inactive
    // button replaces it.
    SceneObject* shown = active;
    if (!affordable) {
        const bool boughtLast = lastBought == kind;
        switch (upgradeMode) {
            case 0:
                // Unlike mode 1 this ignores the advert count, so the offer returns for as long as
                // this kind was the last one bought with coins.
                shown = boughtLast ? rewarded : inactive;
                break;
            case 1:
                // The advert is offered until one upgrade of this kind has been taken that way.
                shown = boughtLast && rewardCount == 0 ? rewarded : inactive;
                break;
            case 2:
                shown = rewarded;
                break;
            default:
                // Other modes leave the buttons as the scene has them.
                return;
        }
    }
    // If the chosen button is null the other two are still hidden, and that upgrade shows no
    // button.
    for (SceneObject* button : {active, inactive, rewarded})
        if (button != shown) setActiveIfAny(button, false);
    setActiveIfAny(shown, true);
}

}  // namespace ys
