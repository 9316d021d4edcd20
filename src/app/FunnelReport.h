#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppContext.h"
#include "platform/data/EventOutbox.h"

namespace ys::app {

/// What the event outbox says about how players went through the levels and the adverts.
struct Funnel {
    struct Level {
        int started = 0;
        int completed = 0;
        int failed = 0;
        /// Five-fold claims asked for on this level's win screen.
        int fiveFoldClaims = 0;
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
    /// The store's coin balance and upgrade levels: the outbox carries no coin amounts.
    int coins = 0;
    int powerLevel = 0;
    int lootLevel = 0;
};

/// Counts the analytics service's level events and the advert network's impressions.
Funnel funnelFrom(const std::vector<EventOutbox::Event>& events);

nlohmann::ordered_json funnelJson(const Funnel& funnel);
/// A table per level, one per advert kind, then the coins.
void printFunnel(const Funnel& funnel, std::ostream& out);

/// `yearshot report [--json]`: the funnel of the data directory's outbox and store; exit 1 when
/// the store cannot be opened.
int runReport(const CommonOptions& common, bool json, std::ostream& out, std::ostream& err);

}  // namespace ys::app
