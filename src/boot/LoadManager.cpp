#include "boot/LoadManager.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/data/Store.h"
#include "platform/scene/SceneManager.h"
#include "platform/world/World.h"

namespace ys {

void LoadManager::beforeFirstFrame() {
    Store& store = world().store();
    const int index = store.getInt("LevelNames");
    if (index < 0 || index >= static_cast<int>(levelNames.size())) {
        // A list shorter than the stored number is a scene error; reading past it would be
        // undefined, so the current scene stays and the log says why.
        log::line("LoadManager on \"" + object().path() + "\": no level name at LevelNames " +
                  std::to_string(index) + " (the list holds " + std::to_string(levelNames.size()) + ")");
        return;
    }
    const std::string name = levelNames[static_cast<std::size_t>(index)];
    store.setString("yuklenenLevel", name);
    world().scenes().loadScene(name);
}

}  // namespace ys
