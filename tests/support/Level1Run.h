#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScriptedRun.h"
#include "support/TempDir.h"

namespace ys::app::test {

/// The shipped Level1 played headless with an input script, as `yearshot run` plays it, with
/// the printed lines kept for asserting.
struct Level1Run {
    int code = 0;
    std::vector<nlohmann::json> lines;
    std::string err;

    Level1Run(const std::string& script, std::vector<std::string> watch, double until) {
        ys::test::TempDir dir;
        const auto input = dir / "script.jsonl";
        ys::test::writeFile(input, script);
        RunOptions options;
        options.scene = "Level1";
        options.input = input.string();
        options.watch = std::move(watch);
        options.until = until;
        std::ostringstream out;
        std::ostringstream errors;
        code = runScripted(CommonOptions{}, options, out, errors);
        err = errors.str();
        std::istringstream text(out.str());
        for (std::string line; std::getline(text, line);) lines.push_back(nlohmann::json::parse(line));
    }

    /// The values printed for one watch path, in order.
    [[nodiscard]] std::vector<nlohmann::json> values(const std::string& path) const {
        std::vector<nlohmann::json> found;
        for (const nlohmann::json& l : lines)
            if (l["path"] == path) found.push_back(l["value"]);
        return found;
    }
};

}  // namespace ys::app::test
