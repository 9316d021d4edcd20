/*
 * Runs the playtesting bot for two commands: a bot play session that prints a line per level, and
 * a balance report over many single-level runs. Both check the level range first, then build their
 * worlds through botGame, so a seed and the tuning are applied in the same way. runBotPlay takes
 * one session through the whole range for each seed, headless or in a window. runBalance either
 * reads a saved report or has playAll collect the results, in this process or in forked children
 * that send them back through pipes, and then writes the JSON and charts asked for. Exit codes are
 * 2 for a bad argument and 1 for a failure.
 */
#include "app/BotCommands.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include <CLI/CLI.hpp>

#include "bot/Balance.h"
#include "bot/BalancePlot.h"
#include "bot/BotSession.h"
#include "platform/core/Log.h"
#include "platform/data/RemoteSettings.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlInput.h"
#include "platform/render/Renderer.h"
#include "platform/window/RealTimeLoop.h"
#include "platform/window/Window.h"
#include "platform/world/World.h"

namespace ys::app {
namespace {

struct LevelRange {
    int first = 1;
    int last = 1;
};

// The whole text must be digits of a number from 1 to 9999: from_chars stops at the first
// character it cannot use, so "12x" fails the end check, and an empty text or "+3" fails at once.
bool readNumber(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 1 && value <= 9999;
}

/// "N" or "A-B", from 1 up, A at most B.
std::optional<LevelRange> parseLevels(std::string_view text) {
    LevelRange range;
    // Splits at the first dash: "2-5" gives 2 and 5, "-3" fails on its empty first half, and
    // "2-5-7" fails because "5-7" is no number.
    const auto dash = text.find('-');
    if (dash == std::string_view::npos) {
        if (!readNumber(text, range.first)) return std::nullopt;
        range.last = range.first;
        return range;
    }
    if (!readNumber(text.substr(0, dash), range.first) || !readNumber(text.substr(dash + 1), range.last) ||
        range.first > range.last)
        return std::nullopt;
    return range;
}

/// The one line for a range that reaches past the levels made so far.
bool levelsExist(const CommonOptions& common, const LevelRange& range, std::ostream& err) {
    // This game exists only to look up scene files and is gone again before the first run starts.
    AppContext app(common, Reproducible::Yes);
    const std::optional<int> missing = firstMissingLevel(app.world->assets(), range.first, range.last);
    if (!missing) return true;
    err << "yearshot: there is no " << levelSceneName(*missing) << " yet (no scene file "
        << app.world->assets().displayName(
               app.world->assets().path("scenes/" + levelSceneName(*missing) + ".json"))
        << ")\n";
    return false;
}

std::string resultLine(const BotLevelResult& r) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%-8s %-6s seed %-4llu %-4s reward %-6d kills %-4d multiplier %.2f  power at finish %-6d "
                  "run %.2f s",
                  levelSceneName(r.level).c_str(), std::string(botPolicyName(r.policy)).c_str(),
                  static_cast<unsigned long long>(r.seed), r.won ? "won" : "lost", r.reward, r.kills,
                  static_cast<double>(r.multiplier), r.finishPower, r.runSeconds);
    // The note is added outside the fixed buffer, so snprintf cannot cut it off.
    std::string text = line;
    if (!r.note.empty()) text += " (" + r.note + ")";
    return text;
}

/// Runs the session's frames headless until it is over.
void playHeadless(World& world, BotSession& session) {
    // The session looks at the world after each frame, so the frame in which it finishes is the
    // last one run. A session that is already over runs none.
    while (!session.finished()) {
        world.runFrame();
        session.afterFrame();
    }
    world.appQuit();
}

/// The same in a window, at the real frame time. Adverts resolve at once, as headless: the
/// bot has no eyes for the placeholder cards.
int playInWindow(World& world, BotSession& session, std::ostream& err) {
    WindowOptions windowOptions;
    std::string why;
    std::unique_ptr<Window> window = Window::open(windowOptions, why);
    if (!window) {
        err << "yearshot: cannot open a window: " << why << '\n';
        return 1;
    }
    // A World that already has a Renderer keeps it; a second one is not added.
    Renderer& renderer =
        world.system<Renderer>() != nullptr ? *world.system<Renderer>() : world.addSystem<Renderer>(world);
    renderer.setViewportSize(window->drawableWidth(), window->drawableHeight());
    SdlInput& input = InputSystem::of(world).addSource<SdlInput>();
    RealTimeLoop loop(world, *window, &renderer);
    loop.onEvent = [&input](const SDL_Event& event) { input.handle(event); };
    // Takes the place of the afterFrame call in playHeadless: the session advances once per drawn
    // frame.
    loop.afterDraw = [&session] { session.afterFrame(); };
    loop.shouldStop = [&session] { return session.finished(); };
    loop.run();
    // The World outlives this function but the window does not, so the input source and the GPU
    // resources have to go while the window still exists.
    InputSystem::of(world).removeSource(input);
    renderer.releaseGpu();
    return 0;
}

/// The bot plays under the tuning that lets a level be lost: with the built-in settings, where a
/// final enemy's touch ends in a win too, every run would count as won. A remote settings file
/// named on the command line (or a data directory's) is played as it is.
constexpr std::string_view kLosableTuning = R"({"EndGameFail": true})";

// Works on a copy of the options, so the run's own seed wins over --seed without changing what the
// other runs see.
std::unique_ptr<AppContext> botGame(const CommonOptions& common, std::uint64_t seed) {
    CommonOptions options = common;
    options.seed = seed;
    auto app = std::make_unique<AppContext>(options, Reproducible::Yes);
    if (common.remoteSettings.empty() && common.dataDir.empty())
        app->world->setRemoteSettings(std::make_unique<RemoteSettings>(
            RemoteSettings::fromJsonText(kLosableTuning, "the bot's tuning")));
    return app;
}

/// One level in a fresh game.
BotLevelResult playOne(const CommonOptions& common, int level, BotPolicyKind policy, std::uint64_t seed) {
    const std::unique_ptr<AppContext> game = botGame(common, seed);
    AppContext& app = *game;
    BotSessionOptions options;
    options.policy = policy;
    options.seed = seed;
    options.firstLevel = level;
    options.lastLevel = level;
    BotSession session(*app.world, options);
    std::string error;
    if (session.begin(error)) playHeadless(*app.world, session);
    // The session covers a single level, so the first result is the one wanted. Without any, the
    // run still yields an entry with its level, policy and seed, and a note that says why it was
    // not played.
    if (!session.results().empty()) return session.results().front();
    BotLevelResult lost;
    lost.level = level;
    lost.policy = policy;
    lost.seed = seed;
    lost.note = error.empty() ? "not played" : error;
    return lost;
}

/// Every run of the report; with several jobs, in child processes that each take every
/// jobs-th run (the game's level controller and rig are one per process). Results come back
/// in run order whatever the jobs, so the report is the same.
std::vector<BotLevelResult> playAll(const CommonOptions& common, const std::vector<BalanceRun>& runs,
                                    int jobs, const std::function<void(std::size_t)>& progress) {
    std::vector<BotLevelResult> results(runs.size());
    // No more processes than runs, and at least one even for an empty list: 8 jobs for 3 runs
    // become 3.
    jobs = std::clamp(jobs, 1, static_cast<int>(std::max<std::size_t>(runs.size(), 1)));
    if (jobs == 1) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            results[i] = playOne(common, runs[i].level, runs[i].policy, runs[i].seed);
            progress(i + 1);
        }
        return results;
    }
    // fork copies unflushed output into the child, which could then print it a second time.
    std::cout.flush();
    std::vector<int> fds;
    std::vector<pid_t> children;
    for (int job = 0; job < jobs; ++job) {
        int pipeFds[2];
        // When a pipe or a fork fails, the jobs started so far carry on with their own shares; the
        // runs of the others are played at the end of this function.
        if (pipe(pipeFds) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            // With 3 jobs and 8 runs, job 1 plays runs 1, 4 and 7. Each run belongs to exactly one
            // job.
            for (std::size_t i = static_cast<std::size_t>(job); i < runs.size();
                 i += static_cast<std::size_t>(jobs)) {
                // One line per run: its index, a tab and the JSON. The index is needed because
                // lines from several children arrive in mixed order, and dump() without an indent
                // escapes line breaks, so a newline always ends a record.
                const std::string line =
                    std::to_string(i) + '\t' +
                    toJson(playOne(common, runs[i].level, runs[i].policy, runs[i].seed)).dump() + '\n';
                std::size_t written = 0;
                // write may take only a part of the line, so it goes on from where the last call
                // stopped.
                while (written < line.size()) {
                    const ssize_t n = write(pipeFds[1], line.data() + written, line.size() - written);
                    if (n <= 0) _exit(1);
                    written += static_cast<std::size_t>(n);
                }
            }
            // _exit leaves without the destructors and exit handlers of the state copied from the
            // parent.
            _exit(0);
        }
        // Must happen before the next fork. As long as any process holds a write end, the read
        // below never reports the end of the pipe, and later children would inherit this one.
        close(pipeFds[1]);
        if (pid < 0) {
            close(pipeFds[0]);
            break;
        }
        fds.push_back(pipeFds[0]);
        children.push_back(pid);
    }
    std::vector<std::string> pending(fds.size());
    std::vector<bool> got(runs.size(), false);
    std::size_t done = 0;
    std::vector<pollfd> polled;
    for (;;) {
        // Rebuilt on each pass from the pipes still open; the loop ends when none is left.
        polled.clear();
        for (const int fd : fds)
            if (fd >= 0) polled.push_back({fd, POLLIN, 0});
        if (polled.empty()) break;
        if (poll(polled.data(), polled.size(), -1) < 0) break;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (fds[k] < 0) continue;
            // polled leaves out closed pipes, so its positions do not match k and the entry is
            // found by its descriptor. fds itself keeps its length, which keeps it in step with
            // pending.
            const auto it =
                std::find_if(polled.begin(), polled.end(), [&](const pollfd& p) { return p.fd == fds[k]; });
            if (it == polled.end() || it->revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[k], buffer, sizeof buffer);
            // End of the pipe, or a read error. A half line left in pending is dropped; its run is
            // not marked in got and is played again below.
            if (n <= 0) {
                close(fds[k]);
                fds[k] = -1;
                continue;
            }
            pending[k].append(buffer, static_cast<std::size_t>(n));
            // One read can bring several lines or stop in the middle of one. Complete lines are
            // taken off the front, and the rest waits for the next read.
            for (auto end = pending[k].find('\n'); end != std::string::npos; end = pending[k].find('\n')) {
                const std::string line = pending[k].substr(0, end);
                pending[k].erase(0, end + 1);
                const auto tab = line.find('\t');
                const std::size_t index = std::stoul(line.substr(0, tab));
                if (index >= results.size()) continue;
                results[index] = resultFromJson(nlohmann::json::parse(line.substr(tab + 1)));
                got[index] = true;
                progress(++done);
            }
        }
    }
    // The wait comes after the reading, since a child blocked on a full pipe would not exit.
    for (const pid_t pid : children) waitpid(pid, nullptr, 0);
    // A child that died leaves its runs to be played here.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (got[i]) continue;
        // done goes on from the children's count, so the progress still ends at the total.
        results[i] = playOne(common, runs[i].level, runs[i].policy, runs[i].seed);
        progress(++done);
    }
    return results;
}

/// A bar on the terminal, redrawn in place; nothing when the output is no terminal.
class ProgressBar {
  public:
    // Compares the stream's address with std::cout, so a string or file stream passed as out gets
    // no bar even when the program runs in a terminal.
    ProgressBar(std::ostream& out, std::size_t total)
        : out_(&out), total_(total), shown_(&out == &std::cout && isatty(STDOUT_FILENO) == 1) {}
    void update(std::size_t done) {
        if (!shown_ || total_ == 0) return;
        constexpr std::size_t kWidth = 40;
        // Whole-number division rounds down: 30 of 200 runs fill 30 * 40 / 200 = 6 marks, and the
        // last mark appears only when all runs are done.
        const std::size_t filled = done * kWidth / total_;
        *out_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '-') << "] " << done << '/'
              << total_ << " runs" << std::flush;
    }
    void clear() {
        // The bar takes 48 columns besides its counts, so 72 blanks cover it while "done/total"
        // stays within 24 characters.
        if (shown_) *out_ << "\r" << std::string(72, ' ') << "\r" << std::flush;
    }

  private:
    std::ostream* out_;
    std::size_t total_;
    bool shown_;
};

struct BalanceOptions {
    std::string levels = "1";
    int runs = 50;
    // 0 means that runBalance picks a number from the cores.
    int jobs = 0;
    std::string out;
    std::string plot;
    std::string in;
};

int runBalance(const CommonOptions& common, const BalanceOptions& options, std::ostream& out,
               std::ostream& err) {
    // The game's debug log would bury the table.
    const log::ScopedSink quiet([](std::string_view) {});
    std::optional<BalanceReport> report;
    // A report read from a file skips the playing and the table; the levels, runs and jobs options
    // have no effect then. Both branches leave report filled for the output steps below.
    if (!options.in.empty()) {
        std::ifstream file(options.in);
        if (!file) {
            err << "yearshot: cannot read \"" << options.in << "\"\n";
            return 1;
        }
        // With exceptions turned off, broken JSON comes back as a discarded value; JSON that
        // parses but is no report gets its message from reportFromJson.
        const nlohmann::json json = nlohmann::json::parse(file, nullptr, false);
        std::string error;
        if (!json.is_discarded()) report = reportFromJson(json, error);
        if (!report) {
            err << "yearshot: \"" << options.in << "\": " << (json.is_discarded() ? "not JSON" : error)
                << '\n';
            return 1;
        }
    } else {
        const std::optional<LevelRange> range = parseLevels(options.levels);
        if (!range) {
            err << "yearshot: --levels takes N or A-B (levels from 1, A at most B), got \"" << options.levels
                << "\"\n";
            return 2;
        }
        if (!levelsExist(common, *range, err)) return 1;
        const std::uint64_t seed = common.seed.value_or(1);
        const std::vector<BalanceRun> runs = balanceRuns(range->first, range->last, options.runs, seed);
        // 12 hardware threads give 6 jobs and 32 give 8. hardware_concurrency may return 0 when it
        // does not know, which the clamp turns into 1.
        const int jobs = options.jobs > 0
                             ? options.jobs
                             : static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u));
        ProgressBar bar(out, runs.size());
        const std::vector<BotLevelResult> results =
            playAll(common, runs, jobs, [&bar](std::size_t done) { bar.update(done); });
        // Has to come before the table, whose first line would otherwise start behind the bar.
        bar.clear();
        report = summarise(range->first, range->last, options.runs, seed, results);
        out << balanceTable(*report);
    }
    if (!options.out.empty()) {
        std::ofstream file(options.out, std::ios::binary);
        file << toJson(*report).dump(2) << '\n';
        // A file that could not be opened leaves the stream failed too, so this check covers it as
        // well.
        if (!file) {
            err << "yearshot: cannot write \"" << options.out << "\"\n";
            return 1;
        }
    }
    if (!options.plot.empty()) {
        std::string error;
        if (!writeBalancePlots(*report, options.plot, error)) {
            err << "yearshot: " << error << '\n';
            return 1;
        }
    }
    return 0;
}

}  // namespace

void addBotPlayOptions(CLI::App& play, BotPlayOptions& options) {
    // The parser keeps references to these fields and fills them while parsing, so options must
    // live until then.
    play.add_flag("--bot", options.bot, "The playtesting bot plays (headless unless --window)");
    play.add_option("--policy", options.policy, "The bot's way of playing: greedy, random or player")
        ->check(CLI::IsMember({"greedy", "random", "player"}))
        ->option_text("NAME");
    play.add_option("--levels", options.levels, "The bot's levels: N or A-B (default 1)")
        ->option_text("RANGE");
    play.add_option("--runs", options.runs, "Sessions the bot plays, with seeds S, S+1, ...")
        ->check(CLI::Range(1, 100000))
        ->option_text("R");
    play.add_flag("--window", options.window, "Show the bot's game in a window");
    play.add_flag("--five-fold", options.fiveFold, "The bot claims through the five-fold advert");
}

int runBotPlay(const CommonOptions& common, const BotPlayOptions& options, std::ostream& out,
               std::ostream& err) {
    const std::optional<LevelRange> range = parseLevels(options.levels);
    if (!range) {
        err << "yearshot: --levels takes N or A-B (levels from 1, A at most B), got \"" << options.levels
            << "\"\n";
        return 2;
    }
    const std::optional<BotPolicyKind> policy = botPolicyNamed(options.policy);
    if (!policy) return 2;
    if (!levelsExist(common, *range, err)) return 1;
    const log::ScopedSink quiet([](std::string_view) {});
    const std::uint64_t firstSeed = common.seed.value_or(1);
    for (int run = 0; run < options.runs; ++run) {
        // With --seed 5 and 3 runs the sessions use seeds 5, 6 and 7.
        const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(run);
        // Each run gets a fresh game, so nothing carries over from the last one. The session is
        // declared after it and is therefore destroyed before its World.
        const std::unique_ptr<AppContext> game = botGame(common, seed);
        AppContext& app = *game;
        BotSessionOptions sessionOptions;
        sessionOptions.policy = *policy;
        sessionOptions.seed = seed;
        sessionOptions.firstLevel = range->first;
        sessionOptions.lastLevel = range->last;
        sessionOptions.fiveFold = options.fiveFold;
        BotSession session(*app.world, sessionOptions);
        // Flushed per line, so each level shows as soon as it is over, even through a pipe.
        session.onLevel = [&out](const BotLevelResult& r) { out << resultLine(r) << '\n' << std::flush; };
        std::string error;
        if (!session.begin(error)) {
            err << "yearshot: " << error << '\n';
            return 1;
        }
        if (options.window) {
            // A window that cannot be opened ends the command instead of trying the remaining
            // runs.
            if (const int code = playInWindow(*app.world, session, err); code != 0) return code;
        } else {
            playHeadless(*app.world, session);
        }
    }
    return 0;
}

void addBalanceCommand(CLI::App& cli, const CommonOptions& common, std::ostream& out, std::ostream& err,
                       std::function<int()>& action) {
    // Shared, because this function returns before the command line is parsed; the lambdas below
    // keep the options alive. common, out, err and action are held by reference and must outlive
    // the parse, the first three also the action's run.
    auto options = std::make_shared<BalanceOptions>();
    CLI::App* balance = cli.add_subcommand(
        "balance",
        "The bot plays levels many times with every policy and reports win rates, rewards and power");
    balance->add_option("--levels", options->levels, "Levels: N or A-B (default 1)")->option_text("RANGE");
    balance->add_option("--runs", options->runs, "Runs per level and policy, seeds S, S+1, ... (default 50)")
        ->check(CLI::Range(1, 100000))
        ->option_text("R");
    balance
        ->add_option("--jobs", options->jobs,
                     "Processes playing at once (default: half the cores, at most 8)")
        ->check(CLI::Range(1, 256))
        ->option_text("N");
    balance->add_option("--out", options->out, "Write the report as JSON")->type_name("FILE");
    balance->add_option("--plot", options->plot, "Write PNG charts of the report into this folder")
        ->type_name("DIR");
    balance->add_option("--in", options->in, "With --plot: chart this JSON report instead of playing")
        ->type_name("FILE");
    balance->callback([options, &common, &out, &err, &action] {
        // Parsing only stores the work; the caller runs it afterwards, when common has its final
        // values.
        action = [options, &common, &out, &err] { return runBalance(common, *options, out, err); };
    });
}

}  // namespace ys::app
