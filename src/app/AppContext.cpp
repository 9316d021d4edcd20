#include "app/AppContext.h"

#include <chrono>
#include <cstdlib>

#include "app/demo/DemoComponents.h"
#include "game/GameComponents.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/scene/SceneManager.h"

namespace ys::app {

std::filesystem::path dataDirectory(const CommonOptions& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
        return std::filesystem::path(xdg) / "yearshot";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "yearshot";
    return std::filesystem::current_path() / "yearshot-data";
}

void registerAllComponents(ComponentRegistry& registry) {
    registerDemoComponents(registry);
    registerGameComponents(registry);
}

AppContext::AppContext(const CommonOptions& options) {
    const std::uint64_t seed =
        options.seed
            ? *options.seed
            : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    world = std::make_unique<World>(seed);
    registerAllComponents(registry);
    world->setRegistry(registry);
    const std::filesystem::path data = dataDirectory(options);
    world->setStore(Store::open(data / "store.db"));
    const std::filesystem::path remote = options.remoteSettings.empty()
                                             ? data / "remote-settings.json"
                                             : std::filesystem::path(options.remoteSettings);
    world->setRemoteSettings(std::make_unique<RemoteSettings>(RemoteSettings::fromFile(remote)));
    if (!options.assets.empty()) world->scenes().setAssetsRoot(options.assets);
    haptics = std::make_unique<LocalHaptics>(world->outbox());
    world->provide<Haptics>(haptics.get());
}

AppContext::~AppContext() {
    // The services go before the world; a component torn down with it must not reach them.
    world->provide<Haptics>(nullptr);
}

}  // namespace ys::app
