// The level catalogue as the remote "LevelIndex" hands it in: read on its own, written back and
// read again, and asked of the level controller of the real first level.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "app/AppContext.h"
#include "level/GameManager.h"
#include "level/JsonReader.h"
#include "platform/data/RemoteSettings.h"
#include "platform/scene/SceneManager.h"

namespace {

using Catalogue = ys::JsonReader<ys::GameManager::Items>;

/// The app's world with Level1 loaded once: its controller reads the catalogue of every input.
ys::GameManager& levelController() {
    static ys::app::AppContext app(ys::app::CommonOptions{}, ys::app::Reproducible::Yes);
    static const bool loaded = app.world->scenes().loadScene("Level1");
    if (!loaded || ys::GameManager::instance == nullptr) ys::fuzz::fault("catalogue", "Level1 does not load");
    return *ys::GameManager::instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ys::fuzz::quietLog();
    const std::string text(ys::fuzz::textOf(data, size));

    std::vector<std::string> errors;
    const std::vector<ys::GameManager::Items> items = Catalogue::FromJson(text, errors);
    ys::fuzz::expectOneLineErrors(errors);
    if (errors.empty()) {
        std::vector<std::string> again;
        if (Catalogue::FromJson(Catalogue::ToJson(items), again).size() != items.size() || !again.empty())
            ys::fuzz::fault("catalogue", "what it writes does not read back");
    }

    // A remote setting is a JSON string, so it is valid UTF-8; other bytes never get this far.
    std::string settings;
    try {
        settings = nlohmann::json{{"LevelIndex", text}}.dump();
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    ys::GameManager& controller = levelController();
    controller.world().setRemoteSettings(
        std::make_unique<ys::RemoteSettings>(ys::RemoteSettings::fromJsonText(settings, "remote settings")));
    for (int level : {-1, 0, 1, 1000})
        static_cast<void>(controller.GetLevelString(level)),
            static_cast<void>(controller.GetLevelJsonInt(level));
    return 0;
}
