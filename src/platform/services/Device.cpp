/*
 * Settles the model name and decimal separator at construction, the first from a JSON settings
 * file and the second from the user's locale. Each failed test of the file returns early and
 * leaves the member's default name in place, so a bad file does not stop construction.
 */
#include "platform/services/Device.h"

#include "platform/data/JsonFile.h"
#include "platform/data/JsonText.h"

#include <algorithm>
#include <fstream>
#include <locale>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/world/World.h"

namespace ys {

namespace {

char userDecimalSeparator() {
    try {
        // The facet belongs to the temporary locale, which lives until this expression ends; a
        // reference kept longer could dangle.
        return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    } catch (const std::runtime_error&) {
        // The environment names a locale this system does not have.
        return '.';
    }
}

}  // namespace

Device& Device::of(World& world) {
    if (auto* device = world.system<Device>()) return *device;
    return world.addSystem<Device>(world.assets().path("settings.json"));
}

Device::Device(const std::filesystem::path& settingsFile) : decimalSeparator_(userDecimalSeparator()) {
    std::string why;
    const std::optional<std::string> text = readDataFile(settingsFile, why);
    if (!text) return;
    JsonProblem problem;
    const nlohmann::json settings = parseJson(*text, problem);
    // Text that parses but is no object, such as [1], is turned away here too.
    if (settings.is_discarded() || !settings.is_object()) {
        log::line("Device: " + settingsFile.generic_string() +
                  " is not a JSON object; model name \"Desktop\"");
        return;
    }
    const auto it = settings.find("deviceModel");
    if (it == settings.end()) return;
    if (!it->is_string()) {
        log::line("Device: " + settingsFile.generic_string() + ": \"deviceModel\" should be a string, got " +
                  describeValue(*it) + "; model name \"Desktop\"");
        return;
    }
    modelName_ = it->get<std::string>();
}

void Device::setScreenSize(int width, int height) {
    // A call with 0 and 1920 stores 1 × 1920.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

}  // namespace ys
