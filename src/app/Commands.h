#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppContext.h"
#include "app/WindowRunner.h"

namespace ys::app {

struct PlayOptions {
    bool headless = false;
    std::string scene;
    double seconds = 0.0;
    /// Where the player's input is written as an input script (`--record`); empty: nowhere.
    std::string record;
    /// Window size, fullscreen and pictures (the window's `headless` and `seconds` are the above).
    WindowRunOptions window;
};

int runPlay(const CommonOptions& common, const PlayOptions& play, std::ostream& out, std::ostream& err);
int runCheck(const CommonOptions& common, const std::vector<std::string>& paths, std::ostream& out,
             std::ostream& err);
/// The store commands and `events` fail (exit 1) when the store cannot be opened.
int runStoreDump(const CommonOptions& common, std::ostream& out, std::ostream& err);
int runStoreGet(const CommonOptions& common, const std::string& key, std::ostream& out, std::ostream& err);
int runStoreSet(const CommonOptions& common, const std::string& key, const std::string& type,
                const std::string& value, std::ostream& out, std::ostream& err);
/// Every component type scene files may name (or the ones asked for), with each field's kind,
/// default value and doc text (a record's fields listed under it) and the methods buttons and
/// animation events can call; exit 1 for an unknown name.
int runComponents(const std::vector<std::string>& names, std::ostream& out, std::ostream& err);
/// The services whose calls the event outbox records, as `events --service` names them.
inline constexpr std::string_view kOutboxServices[] = {"ads",   "analytics", "attribution",
                                                       "crash", "haptics",   "social"};

/// The event outbox, oldest first: every service's, or one of kOutboxServices (exit 1 for another).
int runEvents(const CommonOptions& common, const std::string& service, std::ostream& out, std::ostream& err);

}  // namespace ys::app
