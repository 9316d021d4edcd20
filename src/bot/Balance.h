#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bot/BotSession.h"
#include "bot/Policy.h"

namespace ys {

/// Mean, smallest and largest of a figure over a level's runs.
struct BalanceStat {
    double mean = 0.0;
    double min = 0.0;
    double max = 0.0;
};

/// One level played by one policy over every seed.
struct BalanceRow {
    int level = 0;
    BotPolicyKind policy = BotPolicyKind::Greedy;
    int runs = 0;
    int wins = 0;
    double winRate = 0.0;
    BalanceStat reward;
    BalanceStat kills;
    BalanceStat multiplier;
    BalanceStat finishPower;
    BalanceStat runSeconds;
    /// The power at each point of BalanceReport::curveAt.
    std::vector<BalanceStat> powerCurve;
};

struct BalanceReport {
    int firstLevel = 1;
    int lastLevel = 1;
    int runs = 0;
    std::uint64_t seed = 1;
    /// Where the power is sampled, as fractions of the way from the start to the finish line.
    std::vector<double> curveAt;
    /// Level by level, the policies in order.
    std::vector<BalanceRow> rows;
};

/// Plays one level once in a fresh game with this seed.
using PlayOneLevel = std::function<BotLevelResult(int level, BotPolicyKind policy, std::uint64_t seed)>;

/// The runs of the report, in order: level by level, policy by policy, seed by seed (seed + run).
struct BalanceRun {
    int level = 0;
    BotPolicyKind policy = BotPolicyKind::Greedy;
    std::uint64_t seed = 0;
};
std::vector<BalanceRun> balanceRuns(int firstLevel, int lastLevel, int runs, std::uint64_t seed);

/// The report over results given in the order of balanceRuns.
BalanceReport summarise(int firstLevel, int lastLevel, int runs, std::uint64_t seed,
                        const std::vector<BotLevelResult>& results);

/// The report as JSON for tools, and back (nothing, with the reason in `error`, for JSON that
/// is not a report).
nlohmann::ordered_json toJson(const BalanceReport& report);
std::optional<BalanceReport> reportFromJson(const nlohmann::json& json, std::string& error);

/// One result as JSON and back, for results that cross from another process.
nlohmann::json toJson(const BotLevelResult& result);
BotLevelResult resultFromJson(const nlohmann::json& json);

/// The terminal table: a line per level and policy.
std::string balanceTable(const BalanceReport& report);

}  // namespace ys
