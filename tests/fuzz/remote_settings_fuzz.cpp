// Remote settings as a server could send them: parsed, every key the game knows read through
// every typed getter (a value of the wrong kind must give the default), and checked as `check`
// checks the file.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/RemoteSettingKeys.h"
#include "platform/data/RemoteSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ys::RemoteSettings;
    ys::fuzz::quietLog();
    const std::string_view text = ys::fuzz::textOf(data, size);

    const RemoteSettings settings = RemoteSettings::fromJsonText(text, "remote-settings.json");
    for (const RemoteSettings::Key& key : ys::app::kRemoteSettingKeys) {
        // Twice each: the second read takes the path of a mismatch already logged.
        for (int pass = 0; pass < 2; ++pass) {
            static_cast<void>(settings.getInt(key.name, 7));
            static_cast<void>(settings.getFloat(key.name, 0.5f));
            static_cast<void>(settings.getBool(key.name, true));
            static_cast<void>(settings.getString(key.name, "default"));
        }
    }

    const std::filesystem::path file = ys::fuzz::scratchFolder() / "remote-settings.json";
    ys::fuzz::writeFile(file, text);
    ys::fuzz::expectOneLineErrors(RemoteSettings::validate(file, ys::app::kRemoteSettingKeys));
    static_cast<void>(RemoteSettings::unusable(file));
    return 0;
}
