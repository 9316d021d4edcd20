// Cold start of the game against a bare SDL + GL ES window: each program is started N times
// (after one start of each to warm the file cache) and timed from just before exec to the
// moment it says its first frame was presented, in min / median milliseconds.
//
// Both programs print "first frame presented at <ns> ns" on standard error, a steady-clock
// (CLOCK_MONOTONIC) stamp taken after the first swap and a glFinish; the game does so, and then
// quits, when YEARSHOT_EXIT_AFTER_FIRST_FRAME is set. The game plays from a data directory of
// its own that the first start fills, so the measured starts are a returning player's.
//
//   cold_start [--runs N] [--json FILE] [--bare PATH] [--game PATH]
//
// Without SDL_VIDEODRIVER set and no display, it runs both with SDL_VIDEODRIVER=offscreen.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kMarker = "first frame presented at ";
constexpr int kTimeoutMs = 60'000;

struct Figures {
    double min = 0.0;
    double median = 0.0;
};

Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    const double median = n % 2 == 1 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2.0;
    return {ms.front(), median};
}

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

/// Milliseconds from just before exec to the program's first presented frame, or nullopt (with
/// the program's standard error on ours) when it never said so.
std::optional<double> startOnce(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const long long start = nowNs();
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        dup2(out[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        std::perror("cold_start: exec");
        _exit(127);
    }
    close(out[1]);

    std::string text;
    char buffer[4096];
    pollfd pfd{out[0], POLLIN, 0};
    bool timedOut = false;
    while (true) {
        const int ready = poll(&pfd, 1, kTimeoutMs);
        if (ready <= 0) {
            timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    const std::size_t at = text.find(kMarker);
    if (timedOut || at == std::string::npos) {
        std::fprintf(stderr, "cold_start: %s %s without a first frame:\n%s\n", args[0].c_str(),
                     timedOut ? "timed out" : "ended", text.c_str());
        return std::nullopt;
    }
    const long long presented = std::strtoll(text.c_str() + at + kMarker.size(), nullptr, 10);
    return static_cast<double>(presented - start) / 1.0e6;
}

std::optional<Figures> measure(const std::vector<std::string>& args, int runs) {
    if (!startOnce(args)) return std::nullopt;  // warms the file cache; a first start for the game
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto one = startOnce(args);
        if (!one) return std::nullopt;
        ms.push_back(*one);
    }
    return figuresOf(std::move(ms));
}

int usage() {
    std::fprintf(stderr, "usage: cold_start [--runs N] [--json FILE] [--bare PATH] [--game PATH]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    std::string json;
    std::string bare = COLD_START_BARE_WINDOW;
    std::string game = COLD_START_GAME;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--runs")
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--json")
            json = argv[++i];
        else if (arg == "--bare")
            bare = argv[++i];
        else if (arg == "--game")
            game = argv[++i];
        else
            return usage();
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if ((driver == nullptr || *driver == '\0') && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("YEARSHOT_EXIT_AFTER_FIRST_FRAME", "1", 1);

    char folder[] = "/tmp/cold_start.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("cold_start: mkdtemp");
        return 1;
    }
    const auto bareFigures = measure({bare}, runs);
    const auto gameFigures = measure({game, "--data-dir", folder, "play"}, runs);
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!bareFigures || !gameFigures) return 1;

    const double ratioMin = gameFigures->min / bareFigures->min;
    const double ratioMedian = gameFigures->median / bareFigures->median;
    std::printf("cold start, exec to first presented frame, %d starts each (min / median)\n", runs);
    std::printf("  bare SDL + GL ES window  %7.1f / %7.1f ms\n", bareFigures->min, bareFigures->median);
    std::printf("  yearshot play            %7.1f / %7.1f ms  (%.1f / %.1f x the bare window)\n",
                gameFigures->min, gameFigures->median, ratioMin, ratioMedian);
    if (!json.empty()) {
        std::ofstream file(json);
        char text[512];
        std::snprintf(text, sizeof text,
                      "{\"runs\": %d, \"bare_window_ms\": {\"min\": %.3f, \"median\": %.3f}, "
                      "\"game_ms\": {\"min\": %.3f, \"median\": %.3f}, "
                      "\"ratio\": {\"min\": %.3f, \"median\": %.3f}}\n",
                      runs, bareFigures->min, bareFigures->median, gameFigures->min, gameFigures->median,
                      ratioMin, ratioMedian);
        file << text;
        if (!file) {
            std::fprintf(stderr, "cold_start: cannot write %s\n", json.c_str());
            return 1;
        }
    }
    return 0;
}
