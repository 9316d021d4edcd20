#pragma once

#include <ostream>

namespace ys::app {

/// The `yearshot` command line. Exit codes: 0 ok, 1 invalid input, 2 usage error.
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace ys::app
