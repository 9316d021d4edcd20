/*
 * Turns the event outbox and the coin ledger into a report on levels, adverts and coins, as a
 * table or as JSON. Events are counted first, then ledger amounts are added to the same map of
 * levels, and the balance and upgrade levels are read from the store before anything is printed. A
 * level gets its row when either source first mentions it, so a row may hold only events or only
 * coins. The two output functions just read the finished Funnel, whose maps keep the rows sorted.
 */
#include "app/FunnelReport.h"

#include <cstdio>
#include <string>

#include "platform/data/Store.h"

namespace ys::app {
namespace {

// Gives 0 when "level" is missing or not a whole number, such as the text "3" or 3.0. Those events
// are still counted, together in row 0.
int levelOf(const nlohmann::json& params) {
    const auto it = params.find("level");
    return it != params.end() && it->is_number_integer() ? it->get<int>() : 0;
}

}  // namespace

Funnel funnelFrom(const std::vector<EventOutbox::Event>& events) {
    Funnel f;
    for (const EventOutbox::Event& e : events) {
        if (e.service == "analytics") {
            // Indexing the map creates a row of zeros the first time a level is seen.
            if (e.name == "levelStarted") ++f.levels[levelOf(e.params)].started;
            if (e.name == "levelCompleted") ++f.levels[levelOf(e.params)].completed;
            if (e.name == "levelFailed") ++f.levels[levelOf(e.params)].failed;
            // Names are compared letter for letter, so this spelling must match the one in the
            // recorded events.
            if (e.name == "MutlipleCoinRwButton") ++f.levels[levelOf(e.params)].fiveFoldClaims;
            if (e.name == "PowerUpgradeRwWatched") ++f.advertUpgrades["power"];
            if (e.name == "LootUpgradeRwWatched") ++f.advertUpgrades["loot"];
        } else if (e.service == "ads" && e.name == "impression") {
            // An impression without a format is counted under "unknown" so that the totals keep
            // it.
            const std::string kind = e.params.value("adFormat", std::string("unknown"));
            Funnel::Advert& advert = f.adverts[kind];
            ++advert.shown;
            // Revenue is optional: two impressions of which one reports 0.01 give 2 shown and 0.01
            // earned.
            if (const auto revenue = e.params.find("revenue");
                revenue != e.params.end() && revenue->is_number())
                advert.revenue += revenue->get<double>();
        }
    }
    return f;
}

void addCoins(Funnel& funnel, const std::vector<Ledger::Entry>& ledger) {
    for (const Ledger::Entry& e : ledger) {
        if (e.key != "Coin") continue;
        Funnel::Level& level = funnel.levels[e.level];
        // Set for any coin row, even one whose amount is 0, since it records that the ledger knows
        // the level.
        level.inLedger = true;
        // Spending is stored as a negative amount and subtracted, so -50 raises coinsSpent by 50.
        // The funnel's own sums change in step with the level's and must stay equal to the sum of
        // the rows.
        if (e.amount > 0) {
            level.coinsEarned += e.amount;
            funnel.coinsEarned += e.amount;
        } else {
            level.coinsSpent -= e.amount;
            funnel.coinsSpent -= e.amount;
        }
    }
}

nlohmann::ordered_json funnelJson(const Funnel& funnel) {
    nlohmann::ordered_json j;
    // Set up front so that a report without levels has an empty array here and not null. The level
    // is a field of its row because JSON keys can only be text. inLedger is left out, so a level
    // unknown to the ledger shows 0 coins here.
    j["levels"] = nlohmann::ordered_json::array();
    for (const auto& [level, row] : funnel.levels)
        j["levels"].push_back({{"level", level},
                               {"started", row.started},
                               {"completed", row.completed},
                               {"failed", row.failed},
                               {"fiveFoldClaims", row.fiveFoldClaims},
                               {"coinsEarned", row.coinsEarned},
                               {"coinsSpent", row.coinsSpent}});
    j["adverts"] = nlohmann::ordered_json::object();
    for (const auto& [kind, advert] : funnel.adverts)
        j["adverts"][kind] = {{"shown", advert.shown}, {"revenue", advert.revenue}};
    j["advertUpgrades"] = funnel.advertUpgrades;
    j["coins"] = {{"balance", funnel.coins},
                  {"earned", funnel.coinsEarned},
                  {"spent", funnel.coinsSpent},
                  {"powerLevel", funnel.powerLevel},
                  {"lootLevel", funnel.lootLevel}};
    return j;
}

void printFunnel(const Funnel& funnel, std::ostream& out) {
    char row[200];
    // A level the ledger knows nothing of (an older build played it) shows "-", not a 0 it may not be.
    const auto coins = [](bool known, long long amount) { return known ? std::to_string(amount) : "-"; };
    out << "level  started  completed  failed  five-fold claims  coins earned  coins spent\n";
    // Sums the event counts only; the coin totals come from the funnel, where addCoins has already
    // summed them. One level known to the ledger is enough for the total row to show numbers.
    Funnel::Level total;
    for (const auto& [level, r] : funnel.levels) {
        std::snprintf(row, sizeof row, "%5d  %7d  %9d  %6d  %16d  %12s  %11s\n", level, r.started,
                      r.completed, r.failed, r.fiveFoldClaims, coins(r.inLedger, r.coinsEarned).c_str(),
                      coins(r.inLedger, r.coinsSpent).c_str());
        out << row;
        total.started += r.started;
        total.completed += r.completed;
        total.failed += r.failed;
        total.fiveFoldClaims += r.fiveFoldClaims;
        total.inLedger = total.inLedger || r.inLedger;
    }
    // "total" and two spaces fill the same seven characters as the level column, which keeps the
    // columns in line.
    std::snprintf(row, sizeof row, "total  %7d  %9d  %6d  %16d  %12s  %11s\n", total.started, total.completed,
                  total.failed, total.fiveFoldClaims, coins(total.inLedger, funnel.coinsEarned).c_str(),
                  coins(total.inLedger, funnel.coinsSpent).c_str());
    out << row;
    out << "\nadvert        shown  revenue (USD)\n";
    for (const auto& [kind, a] : funnel.adverts) {
        std::snprintf(row, sizeof row, "%-12s  %5d  %13.4f\n", kind.c_str(), a.shown, a.revenue);
        out << row;
    }
    // Each line starts with its line break, which leaves a blank line after the table, so the last
    // one needs closing afterwards. Without such upgrades neither is printed.
    for (const auto& [kind, count] : funnel.advertUpgrades)
        out << "\n" << kind << " upgrades paid with an advert: " << count;
    if (!funnel.advertUpgrades.empty()) out << '\n';
    out << "\ncoins " << funnel.coins << " (power level " << funnel.powerLevel << ", loot level "
        << funnel.lootLevel << ")\n";
}

int runReport(const CommonOptions& common, bool json, std::ostream& out, std::ostream& err) {
    const auto store = Store::open(dataDirectory(common) / "store.db");
    if (!store->persistent()) {
        err << "yearshot: the store in " << dataDirectory(common) << " cannot be opened\n";
        return 1;
    }
    // The ledger step adds to what the event step returns, so it has to come second.
    Funnel funnel = funnelFrom(EventOutbox(*store).all());
    addCoins(funnel, Ledger(*store).all());
    // A key the store does not have yet reads as 0.
    funnel.coins = store->getInt("Coin", 0);
    funnel.powerLevel = store->getInt("PowerLevel", 0);
    funnel.lootLevel = store->getInt("LootLevel", 0);
    if (json)
        out << funnelJson(funnel).dump(2) << '\n';
    else
        printFunnel(funnel, out);
    return 0;
}

}  // namespace ys::app
