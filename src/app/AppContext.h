#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "platform/services/Attribution.h"
#include "platform/services/CrashReporting.h"
#include "platform/services/Haptics.h"
#include "platform/services/SocialSdk.h"
#include "platform/world/World.h"

namespace ys::app {

/// Options every subcommand shares.
struct CommonOptions {
    std::string dataDir;
    std::string remoteSettings;
    std::string assets;
    std::optional<std::uint64_t> seed;
};

/// The data directory: --data-dir, else $XDG_DATA_HOME/yearshot, else ~/.local/share/yearshot.
std::filesystem::path dataDirectory(const CommonOptions& options);

/// How the data services of a run are chosen.
enum class Reproducible {
    /// Playing: the store and remote settings of the data directory, a seed from the clock.
    No,
    /// Scripted runs: seed 1 unless --seed, a store in memory and built-in remote settings unless
    /// --data-dir or --remote-settings name them, so the same command prints the same lines.
    Yes,
};

/// A World wired to the data services, every component type and the engine's subsystems in
/// their frame order (input, physics, UI); the renderer joins when something draws.
struct AppContext {
    explicit AppContext(const CommonOptions& options, Reproducible reproducible = Reproducible::No);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    ComponentRegistry registry;
    /// The World's seed: --seed, 1 or the clock's (a recording notes it to be played again).
    std::uint64_t seed = 1;
    std::unique_ptr<World> world;
    /// Local stand-ins for the outside services, until a vendor SDK takes their place.
    std::unique_ptr<LocalHaptics> haptics;
    std::unique_ptr<LocalAnalytics> analytics;
    std::unique_ptr<LocalAttribution> attribution;
    std::unique_ptr<LocalSocialSdk> social;
    // The local ad network and crash reporting are World subsystems (`LocalAdNetwork::of`,
    // `LocalCrashReporting::of`), so they are not held here.
    std::unique_ptr<MeshPointSource> meshPoints;

  private:
    /// The GL programs of this run are kept in its data directory (until it ends).
    bool keepsShaders_ = false;
};

/// Registers every component type scene files may name: the engine's, the demo's and the game's.
void registerAllComponents(ComponentRegistry& registry);

}  // namespace ys::app
