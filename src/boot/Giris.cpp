#include "boot/Giris.h"

#include <memory>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/data/Store.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiImage.h"
#include "platform/world/World.h"

namespace ys {

namespace {

constexpr const char* kFirstLevel = "Level1";

}  // namespace

void Giris::beforeFirstFrame() {
    Store& store = world().store();
    if (store.getInt("firstLoad") == 0) {
        store.setInt("firstLoad", 1);
        store.setString("yuklenenLevel", kFirstLevel);
    }
    startSequence(startLoad());
}

Sequence Giris::startLoad() {
    std::string name = world().store().getString("yuklenenLevel");
    // A stored name the build does not know (an old save, a renamed level) would leave the
    // player on the loading screen for ever; the first level is a playable place to land.
    if (world().assets().buildIndexOf(name) < 0) {
        log::line("Giris: stored level \"" + name + "\" is no scene of the build list, loading \"" +
                  kFirstLevel + "\" instead");
        name = kFirstLevel;
    }
    const std::shared_ptr<AsyncLoad> load = world().scenes().loadSceneAsync(name);
    while (!load->isDone()) {
        if (bar != nullptr)
            bar->fillAmount = load->progress();
        else
            log::once(noBarLogged_, "Giris on \"" + object().path() + "\": no loading bar to fill");
        co_await nextFrame();
    }
}

}  // namespace ys
