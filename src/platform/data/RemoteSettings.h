#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ys {

/// Tuning values the studio can change without a new build (speeds, advert switches, level
/// order), read from a flat JSON object such as `{"ForwardSpeed": 4.0, "BannerOn": false}`.
///
/// Every read names its built-in default, which is what the game gets whenever the value
/// cannot be used: a missing file, bad JSON, an absent key or a value of the wrong type.
/// Problems are logged once (per file, or per key for type mismatches), never at every read,
/// because some values are read every frame.
///
/// Reads may come from one thread at a time; copies share the record of logged keys.
class RemoteSettings {
  public:
    /// The kind of value a read takes: `getInt`, `getFloat`, `getBool` or `getString`.
    enum class Kind : std::uint8_t { Int, Float, Bool, String };

    /// A key the game reads, and the kind of value its read takes.
    struct Key {
        std::string_view name;
        Kind kind;
    };

    /// No values: every read gives its default.
    RemoteSettings();

    /// Loads `file`. A missing file is normal on a first start and passes in silence; an
    /// unreadable file, bad JSON or a root that is not an object logs one line with the reason.
    [[nodiscard]] static RemoteSettings fromFile(const std::filesystem::path& file);
    /// Why `file` gives no values at all ("no such file", "invalid JSON: ...", ...); nullopt
    /// when it loads. For a file named on purpose, where a missing one is a mistake.
    [[nodiscard]] static std::optional<std::string> unusable(const std::filesystem::path& file);
    /// Parses `text` as `fromFile` parses a file's contents; `sourceName` appears in log lines.
    [[nodiscard]] static RemoteSettings fromJsonText(std::string_view text,
                                                     std::string_view sourceName = "remote settings text");

    /// A JSON integer, or a float with an exact whole value, within int range; else `defaultValue`.
    [[nodiscard]] int getInt(std::string_view key, int defaultValue) const;
    /// Any JSON number within float range; else `defaultValue`.
    [[nodiscard]] float getFloat(std::string_view key, float defaultValue) const;
    /// A JSON boolean (not a number or a string); else `defaultValue`.
    [[nodiscard]] bool getBool(std::string_view key, bool defaultValue) const;
    /// A JSON string; else `defaultValue`.
    [[nodiscard]] std::string getString(std::string_view key, std::string defaultValue) const;

    /// Problems in a remote settings file, one readable sentence each, for `yearshot check`:
    /// a missing or unreadable file, bad JSON, a root that is not an object, values that no read
    /// accepts (objects, arrays, null), and values of `known` keys that their read would refuse,
    /// each as "file:/pointer: expected ..., got ...". Empty when the file is fine.
    [[nodiscard]] static std::vector<std::string> validate(const std::filesystem::path& file,
                                                           std::span<const Key> known = {});

  private:
    using Values = std::map<std::string, nlohmann::json, std::less<>>;

    RemoteSettings(Values values, std::string sourceName);

    /// The value at `key` if `accepts` it; otherwise null, after logging the mismatch once.
    const nlohmann::json* find(std::string_view key, std::string_view expected,
                               bool (*accepts)(const nlohmann::json&)) const;

    Values values_;
    std::string sourceName_;
    /// Keys whose mismatch has been logged; shared so copies do not log a key again.
    std::shared_ptr<std::set<std::string, std::less<>>> reported_;
};

}  // namespace ys
