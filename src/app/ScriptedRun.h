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
    std::string scene;
    /// JSON-lines input script.
    std::string input;
    /// "ObjectPath:ComponentType.field", "ObjectPath:transform.position" and the like.
    std::vector<std::string> watch;
    /// Game seconds to run; 0 or less: until one second after the script's last step.
    double until = 0.0;
    /// Offscreen pictures, as `yearshot play` takes them (only the picture fields are read).
    WindowRunOptions pictures;
};

/// Runs the scene at a fixed frame time on a 1080 × 1920 screen, feeding the script's steps
/// through the real input path, and prints one JSON line per watched value at the start and
/// whenever it changes, and one per log line. Without --data-dir the store lives in memory
/// and the seed is 1, so the same run prints the same lines. Exit 0, or 1 (with a message on
/// `err`) for an unknown scene, an unreadable or malformed script, or a watch that names an
/// unknown component type or field.
int runScripted(const CommonOptions& common, const RunOptions& options, std::ostream& out, std::ostream& err);

/// Adds the `run` subcommand to `cli`; when the command line chooses it, parsing sets `action`
/// to the run. The caller runs `action` after parsing when it is set.
void addRunCommand(CLI::App& cli, const CommonOptions& common, std::ostream& out, std::ostream& err,
                   std::function<int()>& action);

}  // namespace ys::app
