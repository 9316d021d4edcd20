/*
 * Runs one level from its start screen to the load of the next. created() prepares texts and
 * canvases from the stored progress, startGame() sets started, and winGame() or failGame() clears
 * it and pops a canvas in. A win raises "Level" at once, while the coins and the next catalogue
 * position wait for nextLevel(), so the claim code uses "Level" - 1 for the level just played.
 * AdjustLevel() then turns the stored "LevelPref", which counts from 1, into a scene name.
 * Progress and coins live in the Store, because this object goes away with its scene.
 */
#include "level/GameManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "level/JsonReader.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/data/Ledger.h"
#include "platform/data/Random.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/services/Attribution.h"
#include "platform/services/BuildSettings.h"
#include "platform/services/Services.h"
#include "platform/services/SocialSdk.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/world/World.h"
#include "rewards/CoinExplotion.h"
#include "rig/GunParentScript.h"
#include "services/AdManager.h"

namespace ys {

GameManager* GameManager::instance = nullptr;

namespace {

// Accepts null, so a scene that lacks some of the texts still gets through set-up.
void setText(Text* text, int value) {
    if (text != nullptr) text->text = std::to_string(value);
}

void setActive(SceneObject* object, bool active) {
    if (object != nullptr) object->setActive(active);
}

}  // namespace

// ---- Set-up ---------------------------------------------------------------------------------

void GameManager::created() {
    // The newest controller takes the static pointer over; destroyed() relies on this when it
    // compares before clearing.
    instance = this;
    activateSocialSdk();
    world().setTargetFrameRate(60);
    if (AdManager::Instance == nullptr) {
        // The first level makes the ad controller; it stays for the whole run.
        if (adManager) {
            world().keepAcrossLoads(adManager->instantiate(world()));
        } else {
            log::line("GameManager: the adManager template is not set, so adverts are off");
        }
    }

    // Replaces whatever the scene file put in this field. When no object has the tag, everyFrame()
    // leaves the progress bar alone.
    final = world().findWithTag("FinishTrigger");

    Store& store = world().store();
    // Zero counts as not yet stored. Both counters start at 1, and AdjustLevel() depends on that
    // when it subtracts 1 to get an index.
    if (store.getInt("Level") == 0) store.setInt("Level", 1);
    if (store.getInt("LevelPref") == 0) store.setInt("LevelPref", 1);

    // Must come before the canvases are switched off: the lookup is by name among active objects,
    // so texts inside a hidden canvas would be reported as missing.
    lookUpTexts();

    setActive(inGameCanvas, false);
    setActive(failCanvas, false);
    setActive(winCanvas, false);

    if (normalClaim != nullptr) {
        normalClaim->setActive(false);
        // Scale zero is the starting point of the pop-in: canvasSummon() activates this control
        // and only then grows it to 1.
        normalClaim->transform().setLocalScale(Vec3(0.0f));
    }
}

void GameManager::activateSocialSdk() {
    SocialSdk* social = world().service<SocialSdk>();
    if (social == nullptr) return;
    if (social->isInitialized()) {
        social->activateApp();
    } else {
        // The callback holds the service pointer and not this controller, so it can run after a
        // scene change without touching a destroyed object.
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

    // Five consecutive level numbers starting at the current one: with "Level" at 7 the strip
    // reads 7, 8, 9, 10, 11.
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
            // Works out to the rig's z divided by the finish's z. With the finish at 200 and the
            // rig at 50 it is 1 - 150 / 200 = 0.25. The division is why a finish at z 0 is turned
            // away above.
            FillImage->fillAmount = 1.0f - (end - Player->transform().position().z) / end;
        } else {
            log::once(noFinishLogged_,
                      "GameManager: the FinishTrigger object stands at z 0, so the progress bar "
                      "cannot be filled");
        }
    }

    // Development keys: R plays the level again, V claims the reward and adds 500 coins.
    InputSystem& input = InputSystem::of(world());
    if (input.keyWentDown(Key::R)) {
        rtGame();
    } else if (input.keyWentDown(Key::V)) {
        // A second press finds the reward already claimed, so it adds just the 500 coins.
        nextLevel(true);
        changeCoins(world().store(), 500, world().store().getInt("Level") - 1, "development key V");
    }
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
    // The sequence waits a second before it shows the canvas, so the reward labels below are
    // filled in before the player sees them.
    startSequence(canvasSummon(winCanvas));

    // This figure is only displayed. The claim calls levelReward() again, so the two agree as long
    // as the rig's finish values, the loot multiplier and the remote factor stay as they are.
    const int reward = levelReward();
    if (coinGainedText != nullptr) coinGainedText->text = std::to_string(fiveFoldReward(reward));
    if (normalClaimText != nullptr) normalClaimText->text = std::to_string(reward);
    setActive(inGameCanvas, false);

    Store& store = world().store();
    {
        // Groups the writes of the level end, so that they are stored together. The analytics call
        // stands before the raise because it reports the level just completed.
        Store::Moment levelEnd(store);
        if (Analytics* service = analytics(world())) service->levelCompleted(store.getInt("Level"));
        store.setInt("Level", store.getInt("Level") + 1);

        store.setInt("LevelNames", store.getInt("LevelNames") + 1);
        // From 19 the step above gives 20, which is replaced by a random number from 3 to 19. This
        // counter is separate from "LevelPref", and AdjustLevel() later overwrites "yuklenenLevel"
        // from the catalogue.
        if (store.getInt("LevelNames") >= 20) store.setInt("LevelNames", world().random().range(3, 19));
        store.setString("yuklenenLevel", "Level" + std::to_string(store.getInt("LevelNames")));
    }

    // Passes the raised number, so completing level 9 sends the milestone for 10.
    sendMilestone(store.getInt("Level"));

    const RemoteSettings& remote = remoteSettings(world());
    // "Level" is already raised: with the default limit of 1, winning level 1 makes it 2 and the
    // advert is asked for. "InterBeforeUI" selects between this place and the matching test in
    // nextLevel().
    if (store.getInt("Level") > remote.getInt("FirstInterLevel", 1) && remote.getBool("InterBeforeUI", true))
        callInterstitial();
}

void GameManager::sendMilestone(int level) {
    // Lets 10, 20, 30, 40 and 50 through. The lower bound is needed because 0 is also divisible by
    // 10.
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

AdManager* GameManager::adController() {
    if (AdManager::Instance == nullptr)
        log::once(noAdControllerLogged_,
                  "GameManager: no ad controller in this scene, so no advert is shown");
    return AdManager::Instance;
}

void GameManager::callInterstitial() {
    if (AdManager* ads = adController()) ads->CallInterstital();
}

void GameManager::failGame() {
    if (Analytics* service = analytics(world())) service->levelFailed(world().store().getInt("Level"));
    // "Level" and "LevelPref" are left as they were, so playing again repeats the same level.
    started = false;
    startSequence(canvasSummon(failCanvas));
    setActive(inGameCanvas, false);
    // A fail stores no progress, but the events recorded since the last level end belong in the
    // backup too.
    world().store().keepBackup();
}

Sequence GameManager::canvasSummon(SceneObject* canvas) {
    co_await seconds(1.0);
    // Checked after the wait, so when two summons of one canvas overlap, the later one ends here
    // and does not restart the pop-in.
    if (canvas == nullptr || canvas->activeInHierarchy()) co_return;
    canvas->setActive(true);
    canvas->transform().setLocalScale(Vec3(0.0f));
    world().tweens().scale(canvas->transform(), Vec3(1.0f), 0.2f);

    co_await seconds(2.0);
    // The fail canvas waits through the same two seconds, but only the win canvas has a control to
    // bring in afterwards.
    if (canvas == winCanvas && normalClaim != nullptr) {
        normalClaim->setActive(true);
        world().tweens().scale(normalClaim->transform(), Vec3(1.0f), 0.2f);
    }
}

void GameManager::rtGame() {
    SceneManager& scenes = world().scenes();
    // A negative index cannot name a scene to load, so the active scene is then reloaded without
    // one.
    if (scenes.activeSceneIndex() >= 0) {
        scenes.loadScene(scenes.activeSceneIndex());
    } else {
        scenes.reloadActiveScene();
    }
}

// ---- Reward ---------------------------------------------------------------------------------

int GameManager::levelReward(int finalGunNumber, int finalManKilled, float xAmount, float lootMultiplier,
                             float rewardMulti) {
    // The division is done on integers, so only full tens count. A gun number of 47 gives 4; with
    // 12 kills, xAmount 2.5, loot multiplier 1.5 and remote factor 2 the reward is (12 + 2.5 * 4)
    // * 1.5 * 2 = 66.
    const auto q = static_cast<float>(finalGunNumber / 10);
    const float v = (static_cast<float>(finalManKilled) + xAmount * q) * lootMultiplier * rewardMulti;
    // A float beyond the int range (or NaN from a broken setting) has no integer value; it pays
    // the most an int can hold, or nothing, rather than whatever the conversion happens to give.
    // 2^31 is the first float past INT_MAX; the float below it, 2147483520, still fits.
    const float magnitude = std::fabs(v);
    // NaN makes every ordered comparison false, so it would slip past the range test below and
    // reach the cast. The cast itself drops the fraction: 66.9 pays 66.
    if (std::isnan(magnitude)) return 0;
    if (magnitude >= 2147483648.0f) return std::numeric_limits<int>::max();
    return static_cast<int>(magnitude);
}

int GameManager::fiveFoldReward(int reward) {
    // The LL suffix makes the product 64 bits wide before it is clamped. A reward of 500000000
    // gives 2500000000, which is held at 2147483647.
    return static_cast<int>(std::clamp<long long>(5LL * reward, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

int GameManager::coinsAfter(int coins, long long amount) {
    // An amount beyond the int range (a price's negation) is held first, so the sum cannot overflow.
    constexpr long long kMin = std::numeric_limits<int>::min();
    constexpr long long kMax = std::numeric_limits<int>::max();
    // The limit is the full width of the int range, 4294967295 either way. That is enough to carry
    // a balance from one end to the other, so holding the amount here never alters the final
    // result.
    const long long change = std::clamp(amount, kMin - kMax, kMax - kMin);
    return static_cast<int>(std::clamp(static_cast<long long>(coins) + change, kMin, kMax));
}

void GameManager::changeCoins(Store& store, long long amount, int level, std::string_view reason) {
    Store::Moment change(store);
    const int before = store.getInt("Coin");
    const int after = coinsAfter(before, amount);
    store.setInt("Coin", after);
    // Records the change that took effect, not the amount asked for. A balance of 2147483600 paid
    // 100 stops at 2147483647, and the row says 47, so the rows still add up to the balance.
    Ledger(store).record("Coin", level, static_cast<long long>(after) - before, reason);
}

int GameManager::levelReward() {
    const GunParentScript* rig = GunParentScript::instance;
    // Without a rig there are no finish values, so the reward is 0 and a claim still goes through.
    if (rig == nullptr) return 0;
    return levelReward(rig->finalGunNumber, rig->finalManKilled, rig->xAmount,
                       world().store().getFloat("LootMultiplier"),
                       remoteSettings(world()).getFloat("RewardMulti", 1.0f));
}

void GameManager::MultipleCoin() {
    // Once the reward is claimed, a second claim of any kind would pay the same win twice.
    if (claimed_) return;
    if (AdManager* ads = adController()) {
        // The amount is handed over before the advert is requested, so it is in place whenever the
        // advert ends. Asking does not set claimed_; nextLevel() does that, so the plain claim
        // stays open meanwhile.
        ads->multiCoin = fiveFoldReward(levelReward());
        ads->CallRewarded(2);
    }
    if (Analytics* service = analytics(world()))
        service->customEvent("MutlipleCoinRwButton", world().store().getInt("Level") - 1);
}

void GameManager::RefreshCoinText() {
    setText(_coinText, world().store().getInt("Coin"));
}

// ---- Level catalogue ------------------------------------------------------------------------

void GameManager::nextLevel(bool giveMoney) {
    // The claim controls stay on screen while the coins fly; a further tap must not pay again.
    if (claimed_) return;
    // Set before any work is done, and nothing here clears it again: the next scene's controller
    // starts with its own false.
    claimed_ = true;

    Store& store = world().store();
    {
        // The claim's coins and the next level are one moment, and the backup's too.
        Store::Moment claim(store);
        chooseNextPosition();
        // "Level" was raised at the win: the claim belongs to the level before it.
        if (giveMoney) changeCoins(store, levelReward(), store.getInt("Level") - 1, "claim");
    }

    const RemoteSettings& remote = remoteSettings(world());
    // The counterpart of the test in winGame(), with "InterBeforeUI" negated: for one value of the
    // setting, a win followed by a claim asks for an interstitial at one of the two places, not
    // both.
    if (store.getInt("Level") > remote.getInt("FirstInterLevel", 1) && !remote.getBool("InterBeforeUI", true))
        callInterstitial();

    // Last: without a burst the next scene is loaded right here, and outside a frame that
    // destroys this controller at once.
    if (CoinExplotion::Instance != nullptr) {
        CoinExplotion::Instance->AddMoneyExplotion(multi ? _multiCoinTransform : _coinTransform);
        return;
    }
    log::once(noCoinBurstLogged_,
              "GameManager: no CoinExplotion in this scene, so the next level is loaded at once");
    AdjustLevel();
}

// Positions count from 1. Up to n the levels go in order; the claim made at position n sets
// "AllLevelsFinished", and from then on each position is drawn at random from 3 upwards, which
// leaves the first two levels out.
int GameManager::chooseNextPosition() {
    Store& store = world().store();
    Random& random = world().random();
    const int n = static_cast<int>(_levelArray.size());
    int position = 0;
    if (store.getInt("AllLevelsFinished") != 0) {
        const int x = random.range(3, n);
        // Example with n = 20 and a last draw of 12: drawing 12 again gives 13, and drawing 15
        // gives 15 and stores it. If the last draw was 20, a repeated 20 steps down to 19, as
        // there is no neighbour above.
        if (store.getInt("LastRandomLevel", x) == x) {
            // A repeat steps to the neighbour and keeps the last draw, so the neighbour of a
            // repeated draw can come up again right after.
            position = x < n ? x + 1 : x - 1;
        } else {
            store.setInt("LastRandomLevel", x);
            position = x;
        }
    } else if (const int p = store.getInt("LevelPref"); p < n) {
        // With n = 20, position 7 leads to 8 and 19 leads to 20; at 20 this branch no longer
        // applies.
        position = p + 1;
    } else {
        int x = random.range(3, n);
        store.setInt("AllLevelsFinished", 1);
        // When no draw has been stored yet, the default x makes this comparison true, so the
        // number is drawn a second time and the second draw counts.
        if (store.getInt("LastRandomLevel", x) == x) x = random.range(3, n);
        store.setInt("LastRandomLevel", x);
        position = x;
    }
    store.setInt("LevelPref", position);
    return position;
}

void GameManager::AdjustLevel() {
    Store& store = world().store();
    log::line("levelPref= " + std::to_string(store.getInt("LevelPref")));
    // Turns the position into a 0-based index: position 8 is entry 7. An index of 25 in a
    // catalogue of 20 entries is brought back to 19 below.
    int index = store.getInt("LevelPref") - 1;
    // With fewer than four levels played in order the random draw has no room and names a
    // position past the catalogue; loading nothing would leave the player on the win screen.
    const int size = static_cast<int>(catalogue().size());
    if (size > 0 && (index < 0 || index >= size)) {
        log::line("GameManager: the catalogue has no entry " + std::to_string(index) +
                  "; its last level is loaded");
        index = index < 0 ? 0 : size - 1;
    }
    store.setString("yuklenenLevel", GetLevelString(index));
    world().scenes().loadScene(GetLevelString(index));
}

// Reads and parses the text at every call and keeps no copy, so a remote value that arrives during
// the level is used at the next lookup.
std::vector<std::string> GameManager::catalogue() {
    const auto parse = [](const std::string& text, std::string& why) {
        std::vector<std::string> errors;
        const std::vector<Items> items = JsonReader<Items>::FromJson(text, errors);
        if (!errors.empty()) {
            why = "does not parse (" + errors.front() + ")";
            return std::vector<std::string>{};
        }
        // Only the first element of "Items" counts; text that parses but holds no element gives an
        // empty catalogue without a reason in `why`.
        return items.empty() ? std::vector<std::string>{} : items.front().Level;
    };

    const std::string remote = remoteSettings(world()).getString("LevelIndex", _defaultJsonStringArray);
    // The scene's text is also the fallback handed to getString, so equality means the remote has
    // nothing different to offer and its checks can be skipped.
    if (remote != _defaultJsonStringArray) {
        // A broken remote catalogue would strand every player on a scene that cannot load; the
        // scene's own catalogue always names scenes of this build.
        std::string why;
        std::vector<std::string> entries = parse(remote, why);
        // chooseNextPosition() hands out positions up to the length of _levelArray, so a shorter
        // remote list would leave some of them without a scene. Each check runs only while `why`
        // is empty, so the first reason found is the one logged.
        if (why.empty() && entries.size() < _levelArray.size())
            why = "lists " + std::to_string(entries.size()) + " levels, fewer than the " +
                  std::to_string(_levelArray.size()) + " played in order";
        if (why.empty()) {
            const std::vector<std::string>& build = world().assets().buildList();
            for (const std::string& entry : entries) {
                // A single unknown name rejects the whole remote list, since dropping just that
                // entry would shift the index of the ones after it.
                if (std::find(build.begin(), build.end(), entry) == build.end()) {
                    why = "names \"" + entry + "\", which is not in the build list";
                    break;
                }
            }
        }
        if (why.empty()) return entries;
        log::once(remoteCatalogueLogged_,
                  "GameManager: the remote LevelIndex " + why + "; the scene's own catalogue is used");
    }
    std::string why;
    // A failure here returns an empty list, which is why the lookups below test the index against
    // the size before reading an entry.
    std::vector<std::string> entries = parse(_defaultJsonStringArray, why);
    if (!why.empty()) log::once(defaultCatalogueLogged_, "GameManager: the scene's catalogue " + why);
    return entries;
}

std::string GameManager::GetLevelString(int level) {
    const std::vector<std::string> entries = catalogue();
    for (const std::string& entry : entries) log::line(entry);
    if (level < 0 || level >= static_cast<int>(entries.size())) {
        log::line("GameManager: the catalogue has no entry " + std::to_string(level));
        return {};
    }
    return entries[static_cast<std::size_t>(level)];
}

int GameManager::GetLevelJsonInt(int level) {
    const std::vector<std::string> entries = catalogue();
    if (level < 0 || level >= static_cast<int>(entries.size())) {
        log::line("GameManager: the catalogue has no entry " + std::to_string(level));
        return 0;
    }
    // The entries read "Level" and a number: the piece between the first and the second "l".
    const std::string& entry = entries[static_cast<std::size_t>(level)];
    // The search is case-sensitive: in "Level12" it passes the capital L and stops at the l at
    // index 4, which leaves "12" as the piece.
    const std::size_t first = entry.find('l');
    if (first == std::string::npos) return 0;
    const std::size_t second = entry.find('l', first + 1);
    const std::string piece =
        entry.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    int value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The whole piece has to be a number. For "12b" from_chars reads 12 but stops before the b, so
    // the result is 0, as it is for an empty piece.
    if (ec != std::errc() || end != piece.data() + piece.size()) {
        log::line("GameManager: the catalogue entry \"" + entry + "\" has no level number");
        return 0;
    }
    return value;
}

// ---- App life -------------------------------------------------------------------------------

void GameManager::appPaused(bool paused) {
    // Coming back to the foreground reports an activation again, or starts the SDK if it is still
    // not initialized.
    if (!paused) activateSocialSdk();
}

void GameManager::appQuit() {
    world().store().setInt("FirstOpened", 0);
}

void GameManager::destroyed() {
    // When a newer controller has already taken the pointer in created(), clearing it here would
    // leave the running level without one.
    if (instance == this) instance = nullptr;
}

}  // namespace ys
