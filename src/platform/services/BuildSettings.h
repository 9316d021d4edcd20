#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/System.h"

namespace ys {

class World;

/// Values that belong to a build but not in code (the attribution app token and milestone
/// event tokens, ad unit ids, the mediation platform's name, a device model override), read
/// from `settings.json` in the assets folder:
///
///     {"attribution": {"appToken": "...", "environment": "production",
///                      "milestones": {"10": "t2kqzw", ...}},
///      "ads": {"platform": "TarvelAds",
///              "units": {"rewarded": "...", "banner": "...", "interstitial": "..."}}}
///
/// Every read names its default, which is what the game gets when the value cannot be used.
/// A missing file or a file that is not a JSON object gives an empty set of settings and one
/// log line; a value of the wrong type gives the default and one log line per JSON pointer.
/// No log line ever shows a value, since some values are secrets.
///
/// Reads may come from any thread (advert callbacks read the mediation platform's name).
class BuildSettings : public System {
  public:
    /// The World's build settings; loaded on first use from `settings.json` in the World's
    /// assets folder, then owned by the World.
    static const BuildSettings& of(World& world);
    /// Gives the World these settings in place of the file's (tests, tools). Call it before the
    /// game reads them.
    static const BuildSettings& install(World& world, nlohmann::json settings);

    /// Loads `file` (logging why when it cannot be used).
    explicit BuildSettings(const std::filesystem::path& file);
    /// Settings from a JSON value; anything but an object counts as no settings.
    explicit BuildSettings(nlohmann::json settings, std::string sourceName = "build settings");

    /// The string at `jsonPointer` ("/attribution/milestones/10"), or `defaultValue` when there
    /// is none, it is not a string or the pointer is malformed.
    [[nodiscard]] std::string getString(std::string_view jsonPointer, std::string defaultValue) const;
    /// Every setting: always a JSON object, empty when the file could not be used.
    [[nodiscard]] const nlohmann::json& json() const { return json_; }

    /// Problems in a settings file, one line each naming the file and the JSON pointer, for
    /// `yearshot check`: a missing or unreadable file, bad JSON, a root that is not an object,
    /// and known settings of the wrong type (attribution must be an object, its appToken,
    /// environment and milestone tokens strings, deviceModel a string; ads must be an object, its
    /// platform a string, its units an object whose rewarded, banner and interstitial ids are
    /// each 32 lowercase hexadecimal characters). Empty when it is fine.
    static std::vector<std::string> validate(const std::filesystem::path& file);
    /// As above, naming the file `displayName` in the messages.
    static std::vector<std::string> validate(const std::filesystem::path& file, std::string_view displayName);

  private:
    void replace(nlohmann::json settings, std::string sourceName);
    /// Logs a problem at `jsonPointer` the first time it is seen.
    void reportOnce(std::string_view jsonPointer, const std::string& text) const;

    nlohmann::json json_ = nlohmann::json::object();
    std::string sourceName_;
    mutable std::mutex mutex_;
    mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace ys
