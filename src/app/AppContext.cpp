#include "app/AppContext.h"

#include <chrono>
#include <cstdlib>

#include "app/demo/DemoComponents.h"
#include "game/GameComponents.h"
#include "platform/PlatformComponents.h"
#include "platform/data/RemoteSettings.h"
#include "platform/data/Store.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderedMeshPoints.h"
#include "platform/render/ShaderProgram.h"
#include "platform/services/Device.h"
#include "platform/ui/UiSystem.h"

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
    registerPlatformComponents(registry);
    registerDemoComponents(registry);
    registerGameComponents(registry);
}

AppContext::AppContext(const CommonOptions& options, Reproducible reproducible) {
    const bool fromClock = reproducible == Reproducible::No;
    seed = options.seed ? *options.seed
           : fromClock
               ? static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
               : 1;
    world = std::make_unique<World>(seed);
    registerAllComponents(registry);
    world->setRegistry(registry);
    if (!options.assets.empty()) world->assets().setRoot(options.assets);

    const std::filesystem::path data = dataDirectory(options);
    if (fromClock || !options.dataDir.empty()) {
        world->setStore(Store::open(data / "store.db"));
        // A returning player's start loads its programs instead of compiling them.
        ShaderProgram::keepBinariesIn(data / "shaders");
        keepsShaders_ = true;
    }
    if (!options.remoteSettings.empty())
        world->setRemoteSettings(
            std::make_unique<RemoteSettings>(RemoteSettings::fromFile(options.remoteSettings)));
    else if (fromClock || !options.dataDir.empty())
        world->setRemoteSettings(
            std::make_unique<RemoteSettings>(RemoteSettings::fromFile(data / "remote-settings.json")));

    haptics = std::make_unique<LocalHaptics>(world->outbox());
    world->provide<Haptics>(haptics.get());
    analytics = std::make_unique<LocalAnalytics>(*world);
    world->provide<Analytics>(analytics.get());
    attribution = std::make_unique<LocalAttribution>(world->outbox());
    world->provide<Attribution>(attribution.get());
    social = std::make_unique<LocalSocialSdk>(world->outbox());
    world->provide<SocialSdk>(social.get());
    meshPoints = std::make_unique<RenderedMeshPoints>();
    world->provide<MeshPointSource>(meshPoints.get());

    // Subsystems run in the order added; adding them here fixes the frame order instead of
    // leaving it to whichever component happens to need one first.
    InputSystem::of(*world);
    PhysicsSystem::of(*world);
    Device& device = Device::of(*world);
    // A reproducible run plays on the same device everywhere, whatever the machine's locale.
    if (!fromClock) device.setDecimalSeparator('.');
    UiSystem::of(*world);
    // The ad network is a subsystem: it delivers its results in the frame, after the engine's own.
    world->provide<Adverts>(&LocalAdNetwork::of(*world));
    // A subsystem too: its dependency checks complete in the frame, on a worker it waits for.
    world->provide<CrashReporting>(&LocalCrashReporting::of(*world));
}

AppContext::~AppContext() {
    if (keepsShaders_) ShaderProgram::keepBinariesIn({});
    // The services go before the world; a component torn down with it must not reach them.
    world->provide<Haptics>(nullptr);
    world->provide<Analytics>(nullptr);
    world->provide<Attribution>(nullptr);
    world->provide<SocialSdk>(nullptr);
    world->provide<MeshPointSource>(nullptr);
    world->provide<Adverts>(nullptr);
    world->provide<CrashReporting>(nullptr);
}

}  // namespace ys::app
