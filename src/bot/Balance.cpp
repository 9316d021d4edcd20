/*
 * Plans bot runs over a range of levels, condenses their results into one row per level and
 * policy, and turns reports and single results into JSON and back. The plan gives each run its
 * level, policy and seed; summarising then matches results to rows by level and policy, so the
 * order in which they arrive does not matter. Report figures keep full precision in memory, apart
 * from the curve positions, and are rounded on the way into JSON. The text table is built from the
 * report itself.
 */
#include "bot/Balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ys {
namespace {

// This order fixes both the order of the planned runs and the order of the rows within a level.
constexpr BotPolicyKind kPolicies[] = {BotPolicyKind::Greedy, BotPolicyKind::Random, BotPolicyKind::Player};

// An empty sample returns the default BalanceStat, which also avoids dividing by zero.
BalanceStat statOf(const std::vector<double>& values) {
    BalanceStat s;
    if (values.empty()) return s;
    double sum = 0.0;
    // Starting from the first value rather than zero keeps a sample such as 5, 7 from reporting a
    // minimum of 0.
    s.min = values.front();
    s.max = values.front();
    for (const double v : values) {
        sum += v;
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
    }
    s.mean = sum / static_cast<double>(values.size());
    return s;
}

/// Rounded so the JSON reads 1.7, not 1.7000000476837158, and compares as text.
double rounded(double v) {
    // Keeps three decimals: 0.66667 becomes 666.67, then 667, then 0.667.
    return std::round(v * 1000.0) / 1000.0;
}

nlohmann::ordered_json statJson(const BalanceStat& s) {
    nlohmann::ordered_json j;
    j["mean"] = rounded(s.mean);
    j["min"] = rounded(s.min);
    j["max"] = rounded(s.max);
    return j;
}

// A missing key or wrong type throws here, and reportFromJson turns that into its error text.
BalanceStat statFromJson(const nlohmann::json& j) {
    return {j.at("mean").get<double>(), j.at("min").get<double>(), j.at("max").get<double>()};
}

}  // namespace

// Seeds restart for each level and policy, so the policies are compared on the same seeds. Levels
// 1 to 2 with 3 runs from seed 10 give 2 x 3 x 3 = 18 entries, each group using seeds 10, 11 and
// 12. A reversed level range or zero runs gives an empty list.
std::vector<BalanceRun> balanceRuns(int firstLevel, int lastLevel, int runs, std::uint64_t seed) {
    std::vector<BalanceRun> all;
    for (int level = firstLevel; level <= lastLevel; ++level)
        for (const BotPolicyKind policy : kPolicies)
            for (int run = 0; run < runs; ++run)
                all.push_back({level, policy, seed + static_cast<std::uint64_t>(run)});
    return all;
}

BalanceReport summarise(int firstLevel, int lastLevel, int runs, std::uint64_t seed,
                        const std::vector<BotLevelResult>& results) {
    BalanceReport report;
    report.firstLevel = firstLevel;
    report.lastLevel = lastLevel;
    report.runs = runs;
    report.seed = seed;
    std::size_t points = 0;
    // The longest curve among all the results sets the number of points for every row, so rows
    // stay comparable column by column.
    for (const BotLevelResult& r : results) points = std::max(points, r.powerCurve.size());
    // Positions are spread evenly from 0 to 1: five points give 0, 0.25, 0.5, 0.75 and 1. A single
    // point is placed at 0, as the division would otherwise be 0 by 0.
    for (std::size_t i = 0; i < points; ++i)
        report.curveAt.push_back(
            points > 1 ? rounded(static_cast<double>(i) / static_cast<double>(points - 1)) : 0.0);
    for (int level = firstLevel; level <= lastLevel; ++level) {
        for (const BotPolicyKind policy : kPolicies) {
            BalanceRow row;
            row.level = level;
            row.policy = policy;
            std::vector<double> reward, kills, multiplier, power, seconds;
            // Holds one sample list per curve point. A run with a shorter curve adds nothing to
            // the later points, so their figures cover fewer runs.
            std::vector<std::vector<double>> curve(points);
            for (const BotLevelResult& r : results) {
                if (r.level != level || r.policy != policy) continue;
                // Counts the results found, which can differ from the number of runs asked for in
                // the report's header.
                ++row.runs;
                if (r.won) ++row.wins;
                reward.push_back(r.reward);
                kills.push_back(r.kills);
                multiplier.push_back(r.multiplier);
                power.push_back(r.finishPower);
                seconds.push_back(r.runSeconds);
                for (std::size_t i = 0; i < r.powerCurve.size() && i < points; ++i)
                    curve[i].push_back(r.powerCurve[i]);
            }
            row.winRate = row.runs > 0 ? static_cast<double>(row.wins) / static_cast<double>(row.runs) : 0.0;
            row.reward = statOf(reward);
            row.kills = statOf(kills);
            row.multiplier = statOf(multiplier);
            row.finishPower = statOf(power);
            row.runSeconds = statOf(seconds);
            for (const auto& values : curve) row.powerCurve.push_back(statOf(values));
            // The row is added even when no result matched, so each level in the range has a row
            // for each policy.
            report.rows.push_back(row);
        }
    }
    return report;
}

// The ordered JSON type keeps keys in the order they are set here, so equal reports give the same
// text.
nlohmann::ordered_json toJson(const BalanceReport& report) {
    nlohmann::ordered_json j;
    // Two plain numbers in braces become a JSON array, which reportFromJson reads back by
    // position.
    j["levels"] = {report.firstLevel, report.lastLevel};
    j["runs"] = report.runs;
    j["seed"] = report.seed;
    j["curveAt"] = report.curveAt;
    j["rows"] = nlohmann::ordered_json::array();
    for (const BalanceRow& row : report.rows) {
        nlohmann::ordered_json r;
        r["level"] = row.level;
        r["policy"] = std::string(botPolicyName(row.policy));
        r["runs"] = row.runs;
        r["wins"] = row.wins;
        r["winRate"] = rounded(row.winRate);
        r["reward"] = statJson(row.reward);
        r["kills"] = statJson(row.kills);
        r["multiplier"] = statJson(row.multiplier);
        r["finishPower"] = statJson(row.finishPower);
        r["runSeconds"] = statJson(row.runSeconds);
        r["powerCurve"] = nlohmann::ordered_json::array();
        for (const BalanceStat& s : row.powerCurve) r["powerCurve"].push_back(statJson(s));
        j["rows"].push_back(r);
    }
    return j;
}

// Parsing fills a local report that is returned only once complete; a failure gives nullopt with
// the reason in `error`, never a half-filled report.
std::optional<BalanceReport> reportFromJson(const nlohmann::json& json, std::string& error) {
    try {
        BalanceReport report;
        report.firstLevel = json.at("levels").at(0).get<int>();
        report.lastLevel = json.at("levels").at(1).get<int>();
        report.runs = json.at("runs").get<int>();
        report.seed = json.at("seed").get<std::uint64_t>();
        report.curveAt = json.at("curveAt").get<std::vector<double>>();
        for (const nlohmann::json& r : json.at("rows")) {
            BalanceRow row;
            row.level = r.at("level").get<int>();
            const auto policy = botPolicyNamed(r.at("policy").get<std::string>());
            // Thrown so that an unknown policy leaves by the same catch as a missing key or a
            // wrong type.
            if (!policy) throw std::runtime_error("unknown policy " + r.at("policy").dump());
            row.policy = *policy;
            row.runs = r.at("runs").get<int>();
            row.wins = r.at("wins").get<int>();
            row.winRate = r.at("winRate").get<double>();
            row.reward = statFromJson(r.at("reward"));
            row.kills = statFromJson(r.at("kills"));
            row.multiplier = statFromJson(r.at("multiplier"));
            row.finishPower = statFromJson(r.at("finishPower"));
            row.runSeconds = statFromJson(r.at("runSeconds"));
            for (const nlohmann::json& s : r.at("powerCurve")) row.powerCurve.push_back(statFromJson(s));
            report.rows.push_back(row);
        }
        return report;
    } catch (const std::exception& e) {
        error = std::string("not a balance report: ") + e.what();
        return std::nullopt;
    }
}

// Pairs that each begin with a string become a JSON object. Unlike the report, the values are
// written unrounded, so summarising works on the full figures.
nlohmann::json toJson(const BotLevelResult& r) {
    return {{"level", r.level},
            {"policy", std::string(botPolicyName(r.policy))},
            {"seed", r.seed},
            {"won", r.won},
            {"reward", r.reward},
            {"kills", r.kills},
            {"multiplier", r.multiplier},
            {"finishPower", r.finishPower},
            {"runSeconds", r.runSeconds},
            {"powerCurve", r.powerCurve},
            {"note", r.note}};
}

// Nothing is caught here: a missing key or wrong type throws to the caller.
BotLevelResult resultFromJson(const nlohmann::json& j) {
    BotLevelResult r;
    r.level = j.at("level").get<int>();
    r.policy = botPolicyNamed(j.at("policy").get<std::string>()).value_or(BotPolicyKind::Greedy);
    r.seed = j.at("seed").get<std::uint64_t>();
    r.won = j.at("won").get<bool>();
    r.reward = j.at("reward").get<int>();
    r.kills = j.at("kills").get<int>();
    r.multiplier = j.at("multiplier").get<float>();
    r.finishPower = j.at("finishPower").get<int>();
    r.runSeconds = j.at("runSeconds").get<double>();
    r.powerCurve = j.at("powerCurve").get<std::vector<int>>();
    r.note = j.at("note").get<std::string>();
    return r;
}

std::string balanceTable(const BalanceReport& report) {
    std::string out;
    char line[256];
    // The reward heading is 21 characters long and overruns its width of 19, which lines it up
    // with the 21-wide reward column of the rows.
    std::snprintf(line, sizeof line, "%-6s %-7s %5s %5s  %-19s %-14s %-17s %-19s %s\n", "level", "policy",
                  "runs", "won", "reward mean [min-max]", "kills", "multiplier", "power at finish",
                  "run time");
    out += line;
    for (const BalanceRow& r : report.rows) {
        // Each mean and range is first made into one piece of text, so that the row can pad it as
        // a single column.
        char reward[48], kills[32], multiplier[32], power[40], seconds[32];
        std::snprintf(reward, sizeof reward, "%.1f [%.0f-%.0f]", r.reward.mean, r.reward.min, r.reward.max);
        std::snprintf(kills, sizeof kills, "%.1f [%.0f-%.0f]", r.kills.mean, r.kills.min, r.kills.max);
        std::snprintf(multiplier, sizeof multiplier, "%.2f [%.1f-%.1f]", r.multiplier.mean, r.multiplier.min,
                      r.multiplier.max);
        std::snprintf(power, sizeof power, "%.0f [%.0f-%.0f]", r.finishPower.mean, r.finishPower.min,
                      r.finishPower.max);
        std::snprintf(seconds, sizeof seconds, "%.1f s", r.runSeconds.mean);
        // The win rate is a fraction, so 0.667 prints as 67%. Four digits' width plus the percent
        // sign fill the five characters of its heading.
        std::snprintf(line, sizeof line, "%-6d %-7s %5d %4.0f%%  %-21s %-14s %-17s %-19s %s\n", r.level,
                      std::string(botPolicyName(r.policy)).c_str(), r.runs, r.winRate * 100.0, reward, kills,
                      multiplier, power, seconds);
        out += line;
    }
    return out;
}

}  // namespace ys
