// The build's settings file: loaded, every setting the game reads looked up, and checked as
// `check` checks it.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/data/JsonFile.h"
#include "platform/services/BuildSettings.h"

namespace {

// What the game reads, and pointers a caller could get wrong.
constexpr std::string_view kPointers[] = {
    "/attribution/appToken",
    "/attribution/environment",
    "/attribution/milestones/10",
    "/attribution/milestones/20",
    "/attribution/milestones/30",
    "/attribution/milestones/40",
    "/attribution/milestones/50",
    "/ads/platform",
    "/ads/units/rewarded",
    "/ads/units/banner",
    "/ads/units/interstitial",
    "/deviceModel",
    "/ads/units/0",
    "/ads/0/1",
    "/ads/99999999999999999999",
    "/ads/-",
    "ads",
    "/~2",
    "",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ys::fuzz::quietLog();
    const std::string_view text = ys::fuzz::textOf(data, size);
    const std::filesystem::path file = ys::fuzz::scratchFolder() / "settings.json";
    ys::fuzz::writeFile(file, text);

    const ys::BuildSettings settings(file);
    if (!settings.json().is_object()) ys::fuzz::fault("build settings", "not an object");
    for (std::string_view pointer : kPointers) static_cast<void>(settings.getString(pointer, "default"));
    ys::fuzz::expectOneLineErrors(ys::BuildSettings::validate(file, "assets/settings.json"));

    // Tools hand settings in as a value, which may be anything at all.
    ys::JsonProblem problem;
    const ys::BuildSettings given(ys::parseJson(text, problem));
    for (std::string_view pointer : kPointers) static_cast<void>(given.getString(pointer, "default"));
    return 0;
}
