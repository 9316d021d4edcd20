#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/world/Behaviour.h"

namespace ys {

class AdManager;
class Store;

/// The level controller: sets the level's screens up from the stored progress, starts the run
/// on the start screen's tap, shows the progress along the track, ends the level as a win or a
/// fail with the coin reward, and tells the analytics service and the attribution tracker.
class GameManager : public Behaviour {
  public:
    /// One element of the level catalogue's "Items": the level scene names in catalogue order.
    struct Items {
        std::vector<std::string> Level;

        static void describe(Fields<Items>& f) { f.field("Level", &Items::Level); }
    };

    /// The level controller of the loaded scene.
    static GameManager* instance;

    std::vector<std::string> _levelArray;
    std::string _defaultJsonStringArray;
    /// A level is being run: the rig moves, fires and reacts only while it is set.
    bool started = false;
    bool canStart = true;
    SceneObject* startCanvas = nullptr;
    SceneObject* winCanvas = nullptr;
    SceneObject* failCanvas = nullptr;
    SceneObject* inGameCanvas = nullptr;
    SceneObject* Player = nullptr;
    /// The object tagged "FinishTrigger": the end of the progress bar.
    SceneObject* final = nullptr;
    UiImage* FillImage = nullptr;
    float enemyThrowForce = 0.0f;
    Text* powerText = nullptr;
    SceneObject* coinExplosion = nullptr;
    Text* levelName1 = nullptr;
    Text* levelName2 = nullptr;
    Text* levelName3 = nullptr;
    Text* levelName4 = nullptr;
    Text* levelName5 = nullptr;
    Text* coinText = nullptr;
    Text* levelTextLeft = nullptr;
    Text* levelTextRight = nullptr;
    Text* lootCostText = nullptr;
    Text* powerCostText = nullptr;
    Text* lootLevelText = nullptr;
    Text* powerLevelText = nullptr;
    Text* lootCostTextInactive = nullptr;
    Text* powerCostTextInactive = nullptr;
    Text* lootLevelTextInactive = nullptr;
    Text* powerLevelTextInactive = nullptr;
    Text* coinGainedText = nullptr;
    Text* powerLevelTextAd = nullptr;
    Text* lootLevelTextAd = nullptr;
    TemplateRef adManager;
    SceneObject* normalClaim = nullptr;
    Text* normalClaimText = nullptr;
    SceneObject* loadingCanvas = nullptr;
    Transform* _coinTransform = nullptr;
    Transform* _multiCoinTransform = nullptr;
    Text* _coinText = nullptr;
    UiImage* loadingBar = nullptr;
    SceneObject* noAd = nullptr;
    float animHitForce = 0.0f;
    /// A five-fold claim has been paid; picks where the coins burst from.
    bool multi = false;

    static void describe(Fields<GameManager>& f) {
        f.field("_levelArray", &GameManager::_levelArray,
                "Only its length counts: how many catalogue positions are played in order before levels are "
                "drawn at random")
            .field("_defaultJsonStringArray", &GameManager::_defaultJsonStringArray,
                   "The level catalogue as JSON text, used while the remote settings give none")
            .field("started", &GameManager::started)
            .field("canStart", &GameManager::canStart,
                   "The start screen's tap starts the run only while this is set")
            .field("startCanvas", &GameManager::startCanvas, "The start screen (tap to play)")
            .field("winCanvas", &GameManager::winCanvas, "The win screen")
            .field("failCanvas", &GameManager::failCanvas, "The fail screen")
            .field("inGameCanvas", &GameManager::inGameCanvas, "The screen shown during the run")
            .field("Player", &GameManager::Player,
                   "The player's gun rig, whose z position fills the progress bar")
            .field("final", &GameManager::final)
            .field("FillImage", &GameManager::FillImage,
                   "The progress bar, filled 0 to 1 as the rig goes from z 0 to the object tagged "
                   "\"FinishTrigger\"")
            .field("enemyThrowForce", &GameManager::enemyThrowForce,
                   "Impulse that throws a dying enemy's limbs: this much up and this much along the hit's "
                   "direction")
            .field("powerText", &GameManager::powerText)
            .field("coinExplosion", &GameManager::coinExplosion, "Kept for scene files; nothing reads it")
            .field("levelName1", &GameManager::levelName1)
            .field("levelName2", &GameManager::levelName2)
            .field("levelName3", &GameManager::levelName3)
            .field("levelName4", &GameManager::levelName4)
            .field("levelName5", &GameManager::levelName5)
            .field("coinText", &GameManager::coinText)
            .field("levelTextLeft", &GameManager::levelTextLeft)
            .field("levelTextRight", &GameManager::levelTextRight)
            .field("lootCostText", &GameManager::lootCostText)
            .field("powerCostText", &GameManager::powerCostText)
            .field("lootLevelText", &GameManager::lootLevelText)
            .field("powerLevelText", &GameManager::powerLevelText)
            .field("lootCostTextInactive", &GameManager::lootCostTextInactive)
            .field("powerCostTextInactive", &GameManager::powerCostTextInactive)
            .field("lootLevelTextInactive", &GameManager::lootLevelTextInactive)
            .field("powerLevelTextInactive", &GameManager::powerLevelTextInactive)
            .field("coinGainedText", &GameManager::coinGainedText)
            .field("powerLevelTextAd", &GameManager::powerLevelTextAd)
            .field("lootLevelTextAd", &GameManager::lootLevelTextAd)
            .field("adManager", &GameManager::adManager,
                   "The ad controller's template, made when there is none yet and kept across scene loads")
            .field("normalClaim", &GameManager::normalClaim,
                   "The win screen's plain-claim control; hidden until the win screen pops it in")
            .field("normalClaimText", &GameManager::normalClaimText, "The label showing the plain reward")
            .field("loadingCanvas", &GameManager::loadingCanvas, "Kept for scene files; nothing reads it")
            .field("_coinTransform", &GameManager::_coinTransform,
                   "Where the coins burst from after a plain claim")
            .field("_multiCoinTransform", &GameManager::_multiCoinTransform,
                   "Where the coins burst from after a five-fold claim")
            .field("_coinText", &GameManager::_coinText,
                   "The coin counter, rewritten when the burst's coins arrive")
            .field("loadingBar", &GameManager::loadingBar, "Kept for scene files; nothing reads it")
            .field("noAd", &GameManager::noAd, "The notice popped up when no advert can be shown")
            .field("animHitForce", &GameManager::animHitForce,
                   "Push on an enemy a bullet strikes down: this much up and twice as much forward")
            .field("multi", &GameManager::multi)
            .method("startGame", &GameManager::startGame)
            .method("rtGame", &GameManager::rtGame)
            .method("MultipleCoin", &GameManager::MultipleCoin)
            .method("nextLevel", [](GameManager& g) { g.nextLevel(true); })
            .method("AdjustLevel", &GameManager::AdjustLevel)
            .method("RefreshCoinText", &GameManager::RefreshCoinText);
    }

    void created() override;
    void everyFrame() override;
    void appPaused(bool paused) override;
    void appQuit() override;
    void destroyed() override;

    void startGame();
    void winGame();
    void failGame();
    /// Plays the level again from its start.
    void rtGame();
    /// The five-fold claim's button: asks for a rewarded advert that pays five times the reward.
    void MultipleCoin();
    void RefreshCoinText();

    /// The claim: stores the catalogue position of the next level, pays the reward when
    /// `giveMoney` is set, and sends the coins flying; the burst loads the level when they have
    /// arrived. Acts once per win.
    void nextLevel(bool giveMoney);
    /// Loads the scene of the stored catalogue position.
    void AdjustLevel();
    /// The catalogue entry at `level` (0-based); every entry is logged on the way.
    [[nodiscard]] std::string GetLevelString(int level);
    /// The number in the catalogue entry at `level` ("Level12" gives 12).
    [[nodiscard]] int GetLevelJsonInt(int level);
    /// The reward of this win has been claimed: further claims do nothing.
    [[nodiscard]] bool claimed() const { return claimed_; }
    /// Pops a screen in one second later; the win screen's plain claim follows two seconds after.
    Sequence canvasSummon(SceneObject* canvas);

    /// The coin reward of a won level, from the rig's finish values, the bought loot multiplier
    /// and the remote reward factor.
    [[nodiscard]] int levelReward();
    /// The reward formula itself, in 32-bit float arithmetic.
    [[nodiscard]] static int levelReward(int finalGunNumber, int finalManKilled, float xAmount,
                                         float lootMultiplier, float rewardMulti);
    /// What the five-fold claim of `reward` pays: five times it, INT_MAX once that no longer fits.
    [[nodiscard]] static int fiveFoldReward(int reward);
    /// The coin balance after `amount` is paid into `coins`, held within the int range so that a
    /// rich player's balance never wraps round to a debt.
    [[nodiscard]] static int coinsAfter(int coins, long long amount);
    /// Pays `amount` coins into "Coin" (takes them when negative), as coinsAfter holds them, and
    /// notes the change made in the store's coin ledger with `level` and `reason`, in one moment
    /// (joining the caller's): every change of the balance has its row, and a kill leaves both
    /// or neither. Every write of "Coin" goes through here.
    static void changeCoins(Store& store, long long amount, int level, std::string_view reason);

  private:
    void activateSocialSdk();
    void lookUpTexts();
    [[nodiscard]] Text* textNamed(const char* name);
    void sendMilestone(int level);
    /// The ad controller, or null (said once).
    [[nodiscard]] AdManager* adController();
    /// Asks the ad controller for the interstitial that may follow a win.
    void callInterstitial();
    /// Stores and returns the catalogue position of the level after this one.
    int chooseNextPosition();
    /// The catalogue: the remote "LevelIndex" when it is usable, else the scene's own.
    [[nodiscard]] std::vector<std::string> catalogue();

    bool noAdControllerLogged_ = false;
    bool noFinishLogged_ = false;
    bool remoteCatalogueLogged_ = false;
    bool defaultCatalogueLogged_ = false;
    bool noCoinBurstLogged_ = false;
    bool claimed_ = false;
};

}  // namespace ys
