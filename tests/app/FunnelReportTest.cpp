#include <gtest/gtest.h>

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

EventOutbox::Event event(std::string service, std::string name, Json params) {
    EventOutbox::Event e;
    e.service = std::move(service);
    e.name = std::move(name);
    e.params = std::move(params);
    return e;
}

TEST(FunnelReport, CountsLevelEventsAndAdvertImpressionsByKind) {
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
    EXPECT_EQ(j["levels"], Json::parse(R"([
        {"level":0,"started":1,"completed":0,"failed":0,"fiveFoldClaims":0},
        {"level":3,"started":2,"completed":1,"failed":1,"fiveFoldClaims":1}])"));
    EXPECT_EQ(j["adverts"], Json::parse(R"({"banner":{"shown":1,"revenue":0.0},
        "interstitial":{"shown":2,"revenue":0.75}})"));
    EXPECT_EQ(j["advertUpgrades"], Json::parse(R"({"power":1})"));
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
    ASSERT_EQ(runScripted(common, run, ignored, ignored), 0);

    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runReport(common, true, out, err), 0) << err.str();
    EXPECT_EQ(Json::parse(out.str()), Json::parse(R"({
        "levels":[{"level":1,"started":1,"completed":1,"failed":0,"fiveFoldClaims":0},
                  {"level":2,"started":1,"completed":1,"failed":0,"fiveFoldClaims":1}],
        "adverts":{"banner":{"shown":1,"revenue":0.01},"interstitial":{"shown":1,"revenue":0.01},
                   "rewarded":{"shown":1,"revenue":0.01}},
        "advertUpgrades":{},
        "coins":{"balance":2006,"powerLevel":1,"lootLevel":1}})"));

    std::ostringstream table;
    ASSERT_EQ(runReport(common, false, table, err), 0);
    EXPECT_NE(table.str().find("    2        1          1       0                 1\n"), std::string::npos)
        << table.str();
    EXPECT_NE(table.str().find("interstitial      1         0.0100\n"), std::string::npos) << table.str();
}

}  // namespace
}  // namespace ys::app
