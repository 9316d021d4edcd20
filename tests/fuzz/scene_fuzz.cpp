// A scene file and a template it may use, built as `check` and loading build them (every field
// set, every reference resolved, the scene's own checks run), next to the game's real templates.
//
// The input is the scene's text, optionally followed by a line "---" and the text of the template
// "Fuzzed" (a JSON text never holds that line: its strings cannot hold a line break).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "app/AppContext.h"
#include "platform/scene/AssetCheck.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/world/World.h"

namespace {

namespace fs = std::filesystem;

/// A copy of the assets folder to write the input into, made once.
const fs::path& assetsCopy() {
    static const fs::path root = [] {
        const fs::path copy = ys::fuzz::scratchFolder() / "assets";
        fs::copy(YEARSHOT_SOURCE_ASSETS, copy,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::remove_all(copy / "scenes");
        fs::create_directories(copy / "scenes");
        return copy;
    }();
    return root;
}

ys::ComponentRegistry& everyComponent() {
    static ys::ComponentRegistry registry;
    static const bool registered = (ys::app::registerAllComponents(registry), true);
    static_cast<void>(registered);
    return registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ys::fuzz::quietLog();
    const std::string_view input = ys::fuzz::textOf(data, size);
    const std::size_t split = input.find("\n---\n");
    const std::string_view scene = input.substr(0, split);

    const fs::path& root = assetsCopy();
    const fs::path sceneFile = root / "scenes" / "Fuzzed.json";
    const fs::path templateFile = root / "templates" / "Fuzzed.json";
    ys::fuzz::writeFile(sceneFile, scene);
    std::error_code ignored;
    if (split == std::string_view::npos)
        fs::remove(templateFile, ignored);
    else
        ys::fuzz::writeFile(templateFile, input.substr(split + 5));

    // A fresh world each time: its scene manager keeps every template it has read.
    ys::World world;
    world.setRegistry(everyComponent());
    world.assets().setRoot(root);
    ys::AssetCheck check(world);
    ys::fuzz::expectOneLineErrors(check.check(sceneFile));
    if (split != std::string_view::npos) ys::fuzz::expectOneLineErrors(check.check(templateFile));
    return 0;
}
