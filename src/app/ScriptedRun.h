#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/WindowRunner.h"

namespace CLI {
class App;
}

namespace ys::app {

/// `yearshot run`: a deterministic headless run of one scene with scripted input (see
/// doc/scripted_runs.md).
struct RunOptions {
    /// Empty: the one the script's recording header names.
    std::string scene;
    /// JSON-lines input script.
    std::string input;
    /// "OBJECT:Component.field", "OBJECT:transform.position", "OBJECT:active", "store:KEY" or
    /// "log" (doc/scripted_runs.md).
    std::vector<std::string> watch;
    /// Game seconds to run; 0 or less: until one second after the script's last step.
    double until = 0.0;
    /// The screen in pixels, for the script's points and the pictures; 0: the recording header's,
    /// else the device's own.
    int width = 0;
    int height = 0;
    /// A folder for a PNG of every `frameEvery`th frame, named by the frame's number as scripts
    /// count frames (frame-000030.png is frame 30, at 0.5 s); empty: none. Only the frames
    /// pictured are drawn.
    std::string frames;
    int frameEvery = 1;
    /// Offscreen pictures, as `yearshot play` takes them (only the picture fields and
    /// `adCards` are read).
    WindowRunOptions pictures;
};

/// The scene, seed (`common.seed`) and screen the command line leaves out come from the script's recording
/// header, if it has one; a flag given wins over the header, with a one-line note on `err` when they differ.
/// Runs the scene at a fixed frame time on a 1080 × 1920 screen (or the one given), feeding the script's
/// steps through the real input path, and prints {"t":..,"path":..,"value":..} JSON lines on `out`: every
/// watched value once after the scene has loaded, then whenever it changes, and each debug log line when
/// "log" is watched (otherwise log lines go to `err`). Without --data-dir the store lives in memory and the
/// seed is 1, so the same run prints the same lines. Exit 0, or 1 (with a message on `err`) for an unknown
/// scene, an unreadable or malformed script, a watch that names an unknown component type or field, or one
/// whose object or component the loaded scene does not have, or a malformed recording header; 2 when no
/// scene is given or named by the header.
int runScripted(const CommonOptions& common, const RunOptions& options, std::ostream& out, std::ostream& err);

/// Adds the `run` subcommand to `cli`; when the command line chooses it, parsing sets `action`
/// to the run. The caller runs `action` after parsing when it is set.
void addRunCommand(CLI::App& cli, const CommonOptions& common, std::ostream& out, std::ostream& err,
                   std::function<int()>& action);

}  // namespace ys::app
