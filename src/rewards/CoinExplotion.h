#pragma once

#include <vector>

#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/tween/EaseNames.h"
#include "platform/tween/Easing.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// The coin burst of a claimed reward: coins burst out around a start point, land on their
/// scatter spots, then fly one after another into the coin counter. When the last has arrived
/// the counter shows the stored total; shortly after, the next level is loaded.
class CoinExplotion : public Behaviour {
  public:
    /// The coin burst of the loaded scene.
    static CoinExplotion* Instance;

    /// Where the coins burst from; the coins become its children.
    Transform* startPos = nullptr;
    /// Where the coins fly to: the coin counter.
    Transform* endPos = nullptr;
    /// The scatter spots, one coin each.
    std::vector<Transform*> dagilma;
    TemplateRef coin;
    Ease easeType = Ease::OutQuad;
    /// Coins that have landed on their scatter spot.
    int dagilanSayi = 0;
    /// Coins that have reached `endPos`.
    int cikanSayi = 0;
    /// The coins spawned, in spawn order; an entry turns null once its coin is removed.
    std::vector<SceneObject*> moneyList;
    /// A burst has started: a burst runs once in the life of the level.
    bool pasif = false;
    /// The coin's own rotation, which the coins turn back to on their way to the counter.
    Quat standartMoneyRotate{1.0f, 0.0f, 0.0f, 0.0f};
    bool rtLevel = false;

    static void describe(Fields<CoinExplotion>& f) {
        f.field("startPos", &CoinExplotion::startPos,
                "Where the coins burst from; the coins become its children")
            .field("endPos", &CoinExplotion::endPos, "Where the coins fly to: the coin counter")
            .field("dagilma", &CoinExplotion::dagilma, "The scatter spots, one coin each; at least one")
            .field("coin", &CoinExplotion::coin, "The coin template")
            .field("easeType", &CoinExplotion::easeType, "Easing of the move out to the scatter spots")
            .field("dagilanSayi", &CoinExplotion::dagilanSayi)
            .field("cikanSayi", &CoinExplotion::cikanSayi)
            .field("pasif", &CoinExplotion::pasif)
            .field("rtLevel", &CoinExplotion::rtLevel, "Kept for scene files; nothing reads it")
            .method("AddMoneyExplotion", [](CoinExplotion& c) { c.AddMoneyExplotion(); });
    }

    void created() override;
    void everyFrame() override;
    void destroyed() override;

    /// Moves the burst, scatter spots and all, to `_startPosition` and bursts there.
    void AddMoneyExplotion(Transform* _startPosition);
    /// Bursts from `startPos` where it stands.
    void AddMoneyExplotion();
    /// A coin has landed on its scatter spot.
    void DagilmaControl();
    /// A coin has reached the counter.
    void CloseAllMoney();
    /// Sends the coins to the counter one after another, then asks for the next level.
    Sequence Cek(float wait);

  private:
    void burst();

    bool brokenLogged_ = false;
    bool noLevelLogged_ = false;
};

}  // namespace ys
