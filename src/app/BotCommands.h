#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "app/AppContext.h"

namespace CLI {
class App;
}

namespace ys::app {

/// `yearshot play --bot`: the playtesting bot plays a range of levels.
struct BotPlayOptions {
    bool bot = false;
    std::string policy = "greedy";
    /// "N" or "A-B".
    std::string levels = "1";
    int runs = 1;
    bool window = false;
    bool fiveFold = false;
};

/// Adds the bot's options to the `play` subcommand.
void addBotPlayOptions(CLI::App& play, BotPlayOptions& options);
/// Plays `runs` sessions (seeds S, S + 1, ...) and prints one line per level played. Exit 1 with
/// one line on `err` for a level of the range that does not exist yet or a window that cannot
/// be opened; 2 for a malformed range or policy.
int runBotPlay(const CommonOptions& common, const BotPlayOptions& options, std::ostream& out,
               std::ostream& err);

/// Adds the `balance` subcommand to `cli` (see doc/balance.md); parsing it sets `action`.
void addBalanceCommand(CLI::App& cli, const CommonOptions& common, std::ostream& out, std::ostream& err,
                       std::function<int()>& action);

}  // namespace ys::app
