#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScriptedRun.h"
#include "platform/data/Store.h"
#include "support/TempDir.h"

namespace ys::app::test {

/// The shipped Level1 won through every good gate, by the script in
/// tests/fixtures/cli/level1_good_gates.jsonl, with a store as the shop leaves it (a loot
/// multiplier of 1) and seed 1; `more` input lines follow the script. The printed lines are
/// kept for asserting.
struct Level1WinRun {
    int code = 0;
    std::string printed;
    std::string err;

    Level1WinRun(std::vector<std::string> watch, double until, const std::string& more = "") {
        ys::test::TempDir dir;
        Store::open(dir / "store.db")->setFloat("LootMultiplier", 1.0f);
        std::ifstream script(std::string(YEARSHOT_FIXTURES) + "/cli/level1_good_gates.jsonl");
        std::ostringstream text;
        text << script.rdbuf() << more;
        ys::test::writeFile(dir / "script.jsonl", text.str());
        CommonOptions common;
        common.dataDir = dir.path();
        common.seed = 1;
        RunOptions options;
        options.scene = "Level1";
        options.input = (dir / "script.jsonl").string();
        options.watch = std::move(watch);
        options.until = until;
        std::ostringstream out;
        std::ostringstream errors;
        code = runScripted(common, options, out, errors);
        printed = out.str();
        err = errors.str();
    }

    /// The values printed for one watch path, in order.
    [[nodiscard]] std::vector<nlohmann::json> values(const std::string& path) const {
        std::vector<nlohmann::json> found;
        for (const nlohmann::json& l : lines())
            if (l["path"] == path) found.push_back(l["value"]);
        return found;
    }
    /// The time of the last print of `value` for `path`; -1 when never printed.
    [[nodiscard]] double timeOf(const std::string& path, const nlohmann::json& value) const {
        double t = -1.0;
        for (const nlohmann::json& l : lines())
            if (l["path"] == path && l["value"] == value) t = l["t"].get<double>();
        return t;
    }

  private:
    [[nodiscard]] std::vector<nlohmann::json> lines() const {
        std::vector<nlohmann::json> parsed;
        std::istringstream text(printed);
        for (std::string line; std::getline(text, line);)
            if (!line.empty() && line.front() == '{') parsed.push_back(nlohmann::json::parse(line));
        return parsed;
    }
};

}  // namespace ys::app::test
