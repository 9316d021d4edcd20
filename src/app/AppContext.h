#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/World.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/services/Haptics.h"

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

/// A World wired to the data directory, the remote settings and every component type.
struct AppContext {
    explicit AppContext(const CommonOptions& options);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    ComponentRegistry registry;
    std::unique_ptr<World> world;
    /// Local stand-ins for the outside services, until a vendor SDK takes their place.
    std::unique_ptr<LocalHaptics> haptics;
};

/// Registers the demo's and the game's component types (the engine's come with every registry).
void registerAllComponents(ComponentRegistry& registry);

}  // namespace ys::app
