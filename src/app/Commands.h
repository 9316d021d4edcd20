#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/WindowRunner.h"

namespace ys::app {

struct PlayOptions {
    bool headless = false;
    std::string scene;
    double seconds = 0.0;
    /// Window size, fullscreen and pictures (the window's `headless` and `seconds` are the above).
    WindowRunOptions window;
};

int runPlay(const CommonOptions& common, const PlayOptions& play, std::ostream& out, std::ostream& err);
int runCheck(const CommonOptions& common, const std::vector<std::string>& paths, std::ostream& out,
             std::ostream& err);
int runStoreDump(const CommonOptions& common, std::ostream& out);
int runStoreGet(const CommonOptions& common, const std::string& key, std::ostream& out, std::ostream& err);
int runStoreSet(const CommonOptions& common, const std::string& key, const std::string& type,
                const std::string& value, std::ostream& out, std::ostream& err);
/// Every component type scene files may name (or the ones asked for), with each field's kind and
/// default value and the methods buttons and animation events can call; exit 1 for an unknown name.
int runComponents(const std::vector<std::string>& names, std::ostream& out, std::ostream& err);
int runEvents(const CommonOptions& common, const std::string& service, std::ostream& out);

}  // namespace ys::app
