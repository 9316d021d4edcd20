#include "level/GameManager.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/BuildSettings.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/services/Attribution.h"
#include "platform/services/Services.h"
#include "platform/services/SocialSdk.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"

namespace ys {

GameManager* GameManager::instance = nullptr;

namespace {

void setText(Text* text, int value) {
    if (text != nullptr) text->text = std::to_string(value);
}

void setActive(SceneObject* object, bool active) {
    if (object != nullptr) object->setActive(active);
}

}  // namespace

// ---- Set-up ---------------------------------------------------------------------------------

void GameManager::created() {
    instance = this;
    activateSocialSdk();
    world().setTargetFrameRate(60);
    // No ad controller is made from the adManager template: callInterstitial and MultipleCoin
    // say once that no advert is shown.

    final = world().findWithTag("FinishTrigger");

    Store& store = world().store();
    if (store.getInt("Level") == 0) store.setInt("Level", 1);
    if (store.getInt("LevelPref") == 0) store.setInt("LevelPref", 1);

    lookUpTexts();

    setActive(inGameCanvas, false);
    setActive(failCanvas, false);
    setActive(winCanvas, false);

    if (normalClaim != nullptr) {
        normalClaim->setActive(false);
        normalClaim->transform().setLocalScale(Vec3(0.0f));
    }
}

void GameManager::activateSocialSdk() {
    SocialSdk* social = world().service<SocialSdk>();
    if (social == nullptr) return;
    if (social->isInitialized()) {
        social->activateApp();
    } else {
        social->initialize([social] { social->activateApp(); });
    }
}

Text* GameManager::textNamed(const char* name) {
    SceneObject* object = world().find(name);
    Text* text = object != nullptr ? object->getComponent<Text>() : nullptr;
    if (text == nullptr)
        log::line(std::string("GameManager: the scene has no active text named \"") + name + "\"");
    return text;
}

void GameManager::lookUpTexts() {
    const Store& store = world().store();
    powerText = textNamed("PowerText");

    Text** strip[] = {&levelName1, &levelName2, &levelName3, &levelName4, &levelName5};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Levelname" + std::to_string(i + 1);
        *strip[i] = textNamed(name.c_str());
        setText(*strip[i], store.getInt("Level") + i);
    }
    coinText = textNamed("Coincount");
    setText(coinText, store.getInt("Coin"));
    levelTextLeft = textNamed("LevelBarLevelTextLeft");
    setText(levelTextLeft, store.getInt("Level"));
    levelTextRight = textNamed("LevelBarLevelTextRight");
    setText(levelTextRight, store.getInt("Level") + 1);
    coinGainedText = textNamed("Rewardtext");

    lootCostText = textNamed("LootUpgradeCost");
    powerCostText = textNamed("PowerUpgradeCost");
    lootLevelText = textNamed("LootLevelText");
    powerLevelText = textNamed("PowerLevelText");
    lootCostTextInactive = textNamed("LootUpgradeCostInactive");
    powerCostTextInactive = textNamed("PowerUpgradeCostInactive");
    lootLevelTextInactive = textNamed("LootLevelTextInactive");
    powerLevelTextInactive = textNamed("PowerLevelTextInactive");
    powerLevelTextAd = textNamed("PowerLevelTextAd");
    lootLevelTextAd = textNamed("LootLevelTextAd");
}

// ---- Every frame ----------------------------------------------------------------------------

void GameManager::everyFrame() {
    if (FillImage != nullptr && final != nullptr && Player != nullptr) {
        const float end = final->transform().position().z;
        if (end != 0.0f) {
            FillImage->fillAmount = 1.0f - (end - Player->transform().position().z) / end;
        } else {
            log::once(noFinishLogged_,
                      "GameManager: the FinishTrigger object stands at z 0, so the progress bar "
                      "cannot be filled");
        }
    }

    // R, the one development key of the level controller, plays the level again.
    if (InputSystem::of(world()).keyWentDown(Key::R)) rtGame();
}

// ---- Start, win, fail -----------------------------------------------------------------------

void GameManager::startGame() {
    if (!canStart) return;
    if (Analytics* service = analytics(world())) service->levelStarted(world().store().getInt("Level"));
    started = true;
    setActive(inGameCanvas, true);
    setActive(startCanvas, false);
}

void GameManager::winGame() {
    started = false;
    startSequence(canvasSummon(winCanvas));

    const int reward = levelReward();
    if (coinGainedText != nullptr) coinGainedText->text = std::to_string(5 * reward);
    if (normalClaimText != nullptr) normalClaimText->text = std::to_string(reward);
    setActive(inGameCanvas, false);

    Store& store = world().store();
    if (Analytics* service = analytics(world())) service->levelCompleted(store.getInt("Level"));
    store.setInt("Level", store.getInt("Level") + 1);

    store.setInt("LevelNames", store.getInt("LevelNames") + 1);
    if (store.getInt("LevelNames") >= 20) store.setInt("LevelNames", world().random().range(3, 19));
    store.setString("yuklenenLevel", "Level" + std::to_string(store.getInt("LevelNames")));

    sendMilestone(store.getInt("Level"));

    const RemoteSettings& remote = remoteSettings(world());
    if (store.getInt("Level") > remote.getInt("FirstInterLevel", 1) && remote.getBool("InterBeforeUI", true))
        callInterstitial();
}

void GameManager::sendMilestone(int level) {
    if (level % 10 != 0 || level < 10 || level > 50) return;
    const std::string token =
        BuildSettings::of(world()).getString("/attribution/milestones/" + std::to_string(level), "");
    Attribution* tracker = world().service<Attribution>();
    if (tracker == nullptr || token.empty()) {
        log::line(
            "GameManager: no attribution event for level " + std::to_string(level) +
            (token.empty() ? " (settings.json has no milestone token for it)" : " (no attribution tracker)"));
        return;
    }
    tracker->trackEvent(token);
}

void GameManager::callInterstitial() {
    log::once(noAdControllerLogged_, "GameManager: no ad controller in this scene, so no advert is shown");
}

void GameManager::failGame() {
    if (Analytics* service = analytics(world())) service->levelFailed(world().store().getInt("Level"));
    started = false;
    startSequence(canvasSummon(failCanvas));
    setActive(inGameCanvas, false);
}

Sequence GameManager::canvasSummon(SceneObject* canvas) {
    co_await seconds(1.0);
    if (canvas == nullptr || canvas->activeInHierarchy()) co_return;
    canvas->setActive(true);
    canvas->transform().setLocalScale(Vec3(0.0f));
    world().tweens().scale(canvas->transform(), Vec3(1.0f), 0.2f);

    co_await seconds(2.0);
    if (canvas == winCanvas && normalClaim != nullptr) {
        normalClaim->setActive(true);
        world().tweens().scale(normalClaim->transform(), Vec3(1.0f), 0.2f);
    }
}

void GameManager::rtGame() {
    SceneManager& scenes = world().scenes();
    if (scenes.activeSceneIndex() >= 0) {
        scenes.loadScene(scenes.activeSceneIndex());
    } else {
        scenes.reloadActiveScene();
    }
}

// ---- Reward ---------------------------------------------------------------------------------

int GameManager::levelReward(int finalGunNumber, int finalManKilled, float xAmount, float lootMultiplier,
                             float rewardMulti) {
    const auto q = static_cast<float>(finalGunNumber / 10);
    const float v = (static_cast<float>(finalManKilled) + xAmount * q) * lootMultiplier * rewardMulti;
    // A float beyond the int range (or NaN from a broken setting) has no integer value; it pays
    // the most an int can hold, or nothing, rather than whatever the conversion happens to give.
    const float magnitude = std::fabs(v);
    if (std::isnan(magnitude)) return 0;
    if (magnitude >= 2147483520.0f) return std::numeric_limits<int>::max();
    return static_cast<int>(magnitude);
}

int GameManager::levelReward() {
    const GunParentScript* rig = GunParentScript::instance;
    if (rig == nullptr) return 0;
    return levelReward(rig->finalGunNumber, rig->finalManKilled, rig->xAmount,
                       world().store().getFloat("LootMultiplier"),
                       remoteSettings(world()).getFloat("RewardMulti", 1.0f));
}

void GameManager::MultipleCoin() {
    // No ad controller, so no advert to watch and nothing paid; the press is still reported.
    log::once(noAdControllerLogged_, "GameManager: no ad controller in this scene, so no advert is shown");
    if (Analytics* service = analytics(world()))
        service->customEvent("MutlipleCoinRwButton", world().store().getInt("Level") - 1);
}

void GameManager::RefreshCoinText() {
    setText(_coinText, world().store().getInt("Coin"));
}

// ---- App life -------------------------------------------------------------------------------

void GameManager::appPaused(bool paused) {
    if (!paused) activateSocialSdk();
}

void GameManager::appQuit() {
    world().store().setInt("FirstOpened", 0);
}

void GameManager::destroyed() {
    if (instance == this) instance = nullptr;
}

}  // namespace ys
