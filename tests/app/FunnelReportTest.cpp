/*
 * Checks how analytics events, advert impressions and coin ledger rows become a per-level report.
 * The first tests stay in memory: funnelFrom counts events, addCoins adds ledger rows to the same
 * Funnel, and funnelJson turns it into comparable JSON. The later ones give runReport a temporary
 * data directory, filled by an SQL fixture or by a scripted game, and read both its table and its
 * JSON. The directory must be filled before the report is asked for, as it is the only link
 * between the two steps.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/FunnelReport.h"
#include "app/ScriptedRun.h"
#include "support/TempDir.h"

namespace ys::app {
namespace {

using Json = nlohmann::json;

// Sets just the three fields these tests vary; the rest of the Event keeps its defaults.
EventOutbox::Event event(std::string service, std::string name, Json params) {
    EventOutbox::Event e;
    e.service = std::move(service);
    e.name = std::move(name);
    e.params = std::move(params);
    return e;
}

TEST(FunnelReport, CountsLevelEventsAndAdvertImpressionsByKind) {
    // Level 3 gets two starts, one failure, one completion and one five-fold claim, the last from
    // the event spelled MutlipleCoinRwButton. The final event has a string for params, so no level
    // can be read from it and its start is counted under level 0.
    const Funnel f = funnelFrom({
        event("analytics", "levelStarted", {{"level", 3}}),
        event("analytics", "levelFailed", {{"level", 3}}),
        event("analytics", "levelStarted", {{"level", 3}}),
        event("analytics", "levelCompleted", {{"level", 3}}),
        event("analytics", "MutlipleCoinRwButton", {{"level", 3}}),
        event("analytics", "PowerUpgradeRwWatched", {{"level", 4}}),
        event("ads", "impression", {{"adFormat", "interstitial"}, {"revenue", 0.25}}),
        event("ads", "impression", {{"adFormat", "interstitial"}, {"revenue", 0.5}}),
        // An impression without revenue still counts as shown.
        event("ads", "impression", {{"adFormat", "banner"}}),
        // The forwarded copies of an impression are not shown twice.
        event("crash", "ad_impression", {{"ad_format", "banner"}, {"value", 1.0}}),
        event("analytics", "levelStarted", "not an object"),
    });
    const Json j = funnelJson(f);
    // Rows come in ascending level order. Level 4 has none: its only event is an advert upgrade,
    // which is counted by kind and not by level.
    EXPECT_EQ(j["levels"], Json::parse(R"([
        {"level":0,"started":1,"completed":0,"failed":0,"fiveFoldClaims":0,"coinsEarned":0,"coinsSpent":0},
        {"level":3,"started":2,"completed":1,"failed":1,"fiveFoldClaims":1,"coinsEarned":0,"coinsSpent":0}])"));
    // 0.25 + 0.5 is exactly 0.75 in binary, so comparing for equality holds here. The crash copy's
    // value of 1.0 must not reach the banner's revenue.
    EXPECT_EQ(j["adverts"], Json::parse(R"({"banner":{"shown":1,"revenue":0.0},
        "interstitial":{"shown":2,"revenue":0.75}})"));
    EXPECT_EQ(j["advertUpgrades"], Json::parse(R"({"power":1})"));
}

// The braces fill Ledger::Entry in member order, so a reordered struct would need this line
// changed. The first member is 0 in every row.
Ledger::Entry row(std::string key, int level, long long amount, std::string reason) {
    return {0, std::move(key), level, amount, std::move(reason)};
}

TEST(FunnelReport, SumsTheLedgersCoinsEarnedAndSpentByLevel) {
    Funnel f = funnelFrom({event("analytics", "levelStarted", {{"level", 2}})});
    // Amounts are signed: positive ones are earned, negative ones spent. Level 2 earns 555 and
    // spends 150 + 300 = 450, reported as a positive number. Levels 1 and 4 have no events, so
    // their rows come from the ledger alone.
    addCoins(f, {
                    row("Coin", 1, 336, "claim"),
                    row("Coin", 2, -150, "upgrade power"),
                    row("Coin", 2, 555, "claim x5"),
                    row("Coin", 2, -300, "upgrade loot"),
                    // A claim of nothing is a row of the level, neither earned nor spent.
                    row("Coin", 4, 0, "claim"),
                    // Only the coins are counted.
                    row("Gems", 2, 99, "claim"),
                });
    const Json j = funnelJson(f);
    EXPECT_EQ(j["levels"], Json::parse(R"([
        {"level":1,"started":0,"completed":0,"failed":0,"fiveFoldClaims":0,"coinsEarned":336,"coinsSpent":0},
        {"level":2,"started":1,"completed":0,"failed":0,"fiveFoldClaims":0,"coinsEarned":555,"coinsSpent":450},
        {"level":4,"started":0,"completed":0,"failed":0,"fiveFoldClaims":0,"coinsEarned":0,"coinsSpent":0}])"));
    // The totals run over all levels: 336 + 555 = 891 earned. The 99 of Gems would show up here if
    // the key were ignored.
    EXPECT_EQ(j["coins"]["earned"], 891);
    EXPECT_EQ(j["coins"]["spent"], 450);
}

/// A data directory whose store.db is `sql` run on an empty file.
void dataDirFrom(const std::filesystem::path& dir, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(sqlite3_open((dir / "store.db").c_str(), &db), SQLITE_OK);
    // sqlite3_exec runs every statement in the string, which lets a caller append more SQL to a
    // fixture.
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A file that cannot be opened gives an empty string and no failure here, so a mistyped name shows
// up only in the caller's expectations.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(YEARSHOT_FIXTURES) + "/data/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FunnelReport, ShowsTheCoinsOfEveryLevelAndTheirTotalsFromAFixtureStore) {
    test::TempDir dir;
    dataDirFrom(dir.path(), fixture("report_store.sql"));
    CommonOptions common;
    common.dataDir = dir.path().string();
    std::ostringstream table;
    std::ostringstream err;
    ASSERT_EQ(runReport(common, false, table, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    // The whole text is compared, column widths included. Level 3 has no events but spent 150, so
    // it still gets a row. The totals are 336 + 555 = 891 earned and 150 + 150 = 300 spent, which
    // leaves the 591 of the last line.
    EXPECT_EQ(table.str(),
              "level  started  completed  failed  five-fold claims  coins earned  coins spent\n"
              "    1        1          1       0                 0           336            0\n"
              "    2        2          1       1                 1           555          150\n"
              "    3        0          0       0                 0             0          150\n"
              "total        3          2       1                 1           891          300\n"
              "\n"
              "advert        shown  revenue (USD)\n"
              "rewarded          1         0.0200\n"
              "\n"
              "power upgrades paid with an advert: 1\n"
              "\n"
              "coins 591 (power level 3, loot level 2)\n");

    std::ostringstream json;
    ASSERT_EQ(runReport(common, true, json, err), 0) << err.str();
    const Json j = Json::parse(json.str());
    // Index 1 is level 2, as the rows begin at level 1.
    EXPECT_EQ(j["levels"][1], Json::parse(R"({"level":2,"started":2,"completed":1,"failed":1,
        "fiveFoldClaims":1,"coinsEarned":555,"coinsSpent":150})"));
    EXPECT_EQ(j["coins"], Json::parse(R"({"balance":591,"earned":891,"spent":300,"powerLevel":3,
        "lootLevel":2})"));
}

TEST(FunnelReport, AStoreOfABuildBeforeTheLedgerShowsNoCoinsAndNoError) {
    test::TempDir dir;
    // The table is dropped after the fixture has filled the store, so the events and the balance
    // stay and only the coin history is missing.
    dataDirFrom(dir.path(), fixture("report_store.sql") + "DROP TABLE ledger;");
    CommonOptions common;
    common.dataDir = dir.path().string();
    std::ostringstream table;
    std::ostringstream err;
    ASSERT_EQ(runReport(common, false, table, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    // A dash stands for unknown, where 0 would say that no coins moved. Level 3 disappears because
    // only its ledger row had put it in the table, so the total follows level 2 directly.
    EXPECT_NE(
        table.str().find("level  started  completed  failed  five-fold claims  coins earned  coins spent\n"
                         "    1        1          1       0                 0             -            -\n"
                         "    2        2          1       1                 1             -            -\n"
                         "total        3          2       1                 1             -            -\n"),
        std::string::npos)
        << table.str();

    std::ostringstream json;
    ASSERT_EQ(runReport(common, true, json, err), 0) << err.str();
    const Json j = Json::parse(json.str());
    // The JSON fields stay numbers: 0 where the table prints a dash.
    EXPECT_EQ(j["levels"][1]["coinsEarned"], 0);
    EXPECT_EQ(j["levels"][1]["coinsSpent"], 0);
    // The balance and both upgrade levels survive without the ledger, so they are not worked out
    // from its rows.
    EXPECT_EQ(j["coins"],
              Json::parse(R"({"balance":591,"earned":0,"spent":0,"powerLevel":3,"lootLevel":2})"));
}

TEST(FunnelReport, TwoWinsFromAFirstStart) {
    test::TempDir dir;
    CommonOptions common;
    common.dataDir = dir.path().string();
    RunOptions run;
    run.scene = "Giris";
    run.input = std::string(YEARSHOT_FIXTURES) + "/cli/boot_two_wins.jsonl";
    run.until = 70;
    std::ostringstream ignored;
    // The game writes its events and coins into the data directory, and the report below reads
    // them from there. What the run prints is of no interest, so both streams share one buffer.
    ASSERT_EQ(runScripted(common, run, ignored, ignored), 0);

    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runReport(common, true, out, err), 0) << err.str();
    // With nothing spent, the balance equals the earnings: 336 + 560 = 896. Each advert kind was
    // shown once, so its revenue is a single 0.01 and no sum can round it. advertUpgrades stays
    // present as an empty object.
    EXPECT_EQ(Json::parse(out.str()), Json::parse(R"({
        "levels":[{"level":1,"started":1,"completed":1,"failed":0,"fiveFoldClaims":0,
                   "coinsEarned":336,"coinsSpent":0},
                  {"level":2,"started":1,"completed":1,"failed":0,"fiveFoldClaims":1,
                   "coinsEarned":560,"coinsSpent":0}],
        "adverts":{"banner":{"shown":1,"revenue":0.01},"interstitial":{"shown":1,"revenue":0.01},
                   "rewarded":{"shown":1,"revenue":0.01}},
        "advertUpgrades":{},
        "coins":{"balance":896,"earned":896,"spent":0,"powerLevel":1,"lootLevel":1}})"));

    std::ostringstream table;
    ASSERT_EQ(runReport(common, false, table, err), 0);
    EXPECT_NE(
        table.str().find("    2        1          1       0                 1           560            0\n"),
        std::string::npos)
        << table.str();
    // Revenue is printed with four decimals, so 0.01 reads 0.0100.
    EXPECT_NE(table.str().find("interstitial      1         0.0100\n"), std::string::npos) << table.str();
}

}  // namespace
}  // namespace ys::app
