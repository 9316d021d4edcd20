#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppContext.h"
#include "platform/data/EventOutbox.h"
#include "platform/data/Ledger.h"

namespace ys::app {

/// What the event outbox says about how players went through the levels and the adverts.
struct Funnel {
    struct Level {
        int started = 0;
        int completed = 0;
        int failed = 0;
        /// Five-fold claims asked for on this level's win screen.
        int fiveFoldClaims = 0;
        /// From the coin ledger: coins paid on this level and coins spent (a positive count).
        long long coinsEarned = 0;
        long long coinsSpent = 0;
        /// Whether the ledger has any row of this level; the table shows "-" for none.
        bool inLedger = false;
    };
    struct Advert {
        int shown = 0;
        /// US dollars, summed over the impressions that reported revenue.
        double revenue = 0.0;
    };
    /// By the level number the player sees.
    std::map<int, Level> levels;
    /// By kind: "banner", "interstitial", "rewarded".
    std::map<std::string, Advert> adverts;
    /// Upgrades paid with an advert, by kind ("power", "loot").
    std::map<std::string, int> advertUpgrades;
    /// Every level's coins earned and spent, summed.
    long long coinsEarned = 0;
    long long coinsSpent = 0;
    /// The store's coin balance and upgrade levels.
    int coins = 0;
    int powerLevel = 0;
    int lootLevel = 0;
};

/// Counts the analytics service's level events and the advert network's impressions.
Funnel funnelFrom(const std::vector<EventOutbox::Event>& events);
/// Adds the coin ledger's changes of "Coin" to the levels they were made on. The outbox carries
/// no coin amounts (adding them would change what the analytics service is sent), so the coins
/// come from the store's local ledger.
void addCoins(Funnel& funnel, const std::vector<Ledger::Entry>& ledger);

nlohmann::ordered_json funnelJson(const Funnel& funnel);
/// A table per level with a total row, one per advert kind, then the coins.
void printFunnel(const Funnel& funnel, std::ostream& out);

/// `yearshot report [--json]`: the funnel of the data directory's outbox and store; exit 1 when
/// the store cannot be opened.
int runReport(const CommonOptions& common, bool json, std::ostream& out, std::ostream& err);

}  // namespace ys::app
