#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace ys::app {

/// The JSON Schema of scene and template files for every component type the game registers, on
/// `out` or into `outFile`; exit 1 when the file cannot be written.
int runSchema(const std::string& outFile, std::ostream& out, std::ostream& err);

/// Adds `schema [--out FILE]` to the command line; parsing it sets `action`.
void addSchemaCommand(CLI::App& cli, std::ostream& out, std::ostream& err, std::function<int()>& action);

}  // namespace ys::app
