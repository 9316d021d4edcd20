/*
 * Builds the command line with CLI11, parses it and hands control to one command, whose exit code
 * it returns. Options are bound to local variables of the one function, so parsing fills them and
 * the dispatch after it reads them. Commands that only need a test of their subcommand are called
 * directly, while run, schema and balance are given a shared action that is tried first. Bad
 * arguments, an unusable settings file and a recording without a window end the run before a
 * command starts.
 */
#include "app/Cli.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/AppContext.h"
#include "app/BotCommands.h"
#include "app/Commands.h"
#include "app/FunnelReport.h"
#include "app/SchemaCommand.h"
#include "app/ScriptedRun.h"
#include "app/WindowRunner.h"
#include "platform/data/RemoteSettings.h"

namespace ys::app {

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App cli{"Yearshot: a hyper-casual 3D runner. Without a subcommand, plays the game."};
    cli.set_version_flag("--version", std::string("yearshot ") + YEARSHOT_VERSION);
    // Zero is allowed so that the bare program plays the game; two commands on one line are a
    // usage error.
    cli.require_subcommand(0, 1);
    // Hands an option a subcommand does not know back to the main app, so `play --seed 5` works
    // like `--seed 5 play`. Subcommands copy this setting when they are created, so it has to come
    // before the first add_subcommand.
    cli.fallthrough();

    // CLI11 keeps references to these fields and writes them during parse. They hold defaults
    // while the commands are being added, so nothing may read them before then.
    CommonOptions common;
    cli.add_option("--data-dir", common.dataDir, "Folder of the store and remote settings")->type_name("DIR");
    cli.add_option("--remote-settings", common.remoteSettings, "Remote settings JSON file")
        ->type_name("FILE");
    cli.add_option("--assets", common.assets, "Assets folder (scenes, templates, settings)")
        ->type_name("DIR");
    cli.add_option("--seed", common.seed, "Seed of every random draw")->type_name("N");

    PlayOptions play;
    CLI::App* playCmd = cli.add_subcommand("play", "Play the game");
    playCmd->add_flag("--headless", play.headless, "Run without a window, at a fixed frame time");
    playCmd->add_option("--scene", play.scene, "Scene to open (default: the first of the build list)");
    // Option texts name the values only: CLI11 would add the checks and the needs to the left
    // column, past its width, and the descriptions would no longer line up.
    playCmd->add_option("--seconds", play.seconds, "Stop after this much game time")
        ->check(CLI::PositiveNumber)
        ->option_text("SECONDS");
    // The check covers only a value that is given: 63 or 8193 is a parse error and exits with 2.
    playCmd->add_option("--width", play.window.width, "Window width in pixels (64 to 8192)")
        ->check(CLI::Range(64, 8192))
        ->option_text("W");
    playCmd->add_option("--height", play.window.height, "Window height in pixels (64 to 8192)")
        ->check(CLI::Range(64, 8192))
        ->option_text("H");
    playCmd->add_flag("--fullscreen", play.window.fullscreen, "Fill the screen");
    playCmd->add_flag("--ad-cards", play.window.adCards,
                      "With --headless, show adverts and the banner as placeholder cards, as a window does");
    playCmd->add_flag("--watch-assets", play.window.watchAssets,
                      "Reload the scene when its files change on disk; errors show on screen");
    // Kept because --at needs it: `--at 3` without --screenshot is refused at parsing instead of
    // being ignored.
    CLI::Option* shotOpt =
        playCmd->add_option("--screenshot", play.window.screenshot, "Write a PNG of one frame")
            ->type_name("FILE");
    playCmd->add_option("--at", play.window.at, "Game time of the --screenshot frame")
        ->check(CLI::NonNegativeNumber)
        ->needs(shotOpt)
        ->option_text("SECONDS");
    CLI::Option* dirOpt = playCmd
                              ->add_option("--screenshot-dir", play.window.screenshotDir,
                                           "Write PNGs of frames into this folder")
                              ->type_name("DIR");
    // Zero is refused here, as it is no interval, while --at accepts it as a moment in the game.
    playCmd->add_option("--every", play.window.every, "Seconds of game time between --screenshot-dir frames")
        ->check(CLI::PositiveNumber)
        ->needs(dirOpt)
        ->option_text("SECONDS");
    // The bot is a mode of `play`, not a subcommand, so the dispatch below recognises it by its
    // flag.
    BotPlayOptions bot;
    addBotPlayOptions(*playCmd, bot);

    addQualityOption(*playCmd, play.window);

    playCmd->add_option("--record", play.record, "Write the player's input as a script `run` replays")
        ->type_name("FILE");

    CLI::App* checkCmd = cli.add_subcommand("check", "Validate scenes, templates and settings");
    std::vector<std::string> checkPaths;
    checkCmd->add_option("PATH", checkPaths, "Files to check (default: everything under the assets folder)");

    CLI::App* storeCmd = cli.add_subcommand("store", "Inspect or change the persistent store");
    // Exactly one of dump, get and set must follow, which lets the dispatch treat "neither get nor
    // set" as dump.
    storeCmd->require_subcommand(1);
    storeCmd->add_subcommand("dump", "Print every key with its type and value");
    // `get` and `set` can share this variable because only one of them can be parsed in a run.
    std::string key;
    std::string type;
    std::string value;
    CLI::App* getCmd = storeCmd->add_subcommand("get", "Print one key's value");
    getCmd->add_option("KEY", key)->required();
    CLI::App* setCmd = storeCmd->add_subcommand("set", "Write one key");
    setCmd->add_option("KEY", key)->required();
    setCmd->add_option("TYPE", type, "int, float or string")
        ->required()
        ->check(CLI::IsMember({"int", "float", "string"}));
    setCmd->add_option("VALUE", value)->required();

    CLI::App* eventsCmd = cli.add_subcommand("events", "Print the event outbox of the outside services");
    std::string service;
    eventsCmd->add_option("--service", service, "Only this service's events");

    CLI::App* componentsCmd =
        cli.add_subcommand("components", "List the component types scene files may use, with their fields");
    std::vector<std::string> componentNames;
    componentsCmd->add_option("NAME", componentNames, "Only these types");

    CLI::App* reportCmd =
        cli.add_subcommand("report", "Levels started, completed and failed, adverts shown and their revenue");
    bool reportJson = false;
    reportCmd->add_flag("--json", reportJson, "Print JSON instead of a table");

    // Stays empty unless a command that brings its own action is parsed. It is passed by
    // reference, so it must live until the dispatch calls it.
    std::function<int()> runAction;
    addRunCommand(cli, common, out, err, runAction);
    addSchemaCommand(cli, out, err, runAction);
    addBalanceCommand(cli, common, out, err, runAction);

    try {
        // Help and version requests arrive as exceptions derived from ParseError. Their handlers
        // must stand before the general one, or `--help` would print an error and exit with 2.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Once a subcommand has been parsed, CLI11 passes the request on to it, so `play --help`
        // shows the options of `play`.
        out << cli.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << cli.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << cli.version() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "yearshot: " << e.what() << "\nRun with --help for usage.\n";
        return 2;
    }

    // Only the data directory's own copy may be missing (a first start); a file named on the
    // command line that gives nothing would leave every value at its default unnoticed.
    if (!common.remoteSettings.empty()) {
        // An empty result means the file can be used; otherwise it holds the reason. This runs for
        // every command, even one that does not read the settings.
        if (const auto problem = RemoteSettings::unusable(common.remoteSettings)) {
            err << "yearshot: --remote-settings \"" << common.remoteSettings << "\": " << *problem << '\n';
            return 1;
        }
    }

    // Said here rather than by CLI11, whose note would push the help's columns apart.
    if (*playCmd && play.headless && !play.record.empty()) {
        err << "yearshot: --record needs a window; headless there is no player to record\n";
        return 2;
    }

    // Tests for a subcommand are true only if it was parsed, and at most one was, so the order
    // matters little except at the end: the bot must be tested before the final line, which takes
    // both a plain `play` and no subcommand at all.
    if (runAction) return runAction();
    if (*checkCmd) return runCheck(common, checkPaths, out, err);
    if (*storeCmd) {
        if (*getCmd) return runStoreGet(common, key, out, err);
        if (*setCmd) return runStoreSet(common, key, type, value, out, err);
        return runStoreDump(common, out, err);
    }
    if (*componentsCmd) return runComponents(componentNames, out, err);
    if (*eventsCmd) return runEvents(common, service, out, err);
    if (bot.bot) return runBotPlay(common, bot, out, err);
    if (*reportCmd) return runReport(common, reportJson, out, err);
    return runPlay(common, play, out, err);
}

}  // namespace ys::app
