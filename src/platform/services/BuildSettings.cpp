/*
 * Loads a JSON settings file into a store that is always an object, answers string lookups by JSON
 * pointer with the caller's default, and checks a file for mistakes. Construction from a file and
 * checking share one loader, but the first logs a failure and carries on with no settings, while
 * the second returns messages and leaves the store alone. Lookups share a mutex-guarded set of
 * pointers already reported, which is emptied when the store gets new settings.
 */
#include "platform/services/BuildSettings.h"

#include "platform/data/JsonFile.h"
#include "platform/data/JsonText.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#include "platform/world/World.h"

namespace ys {
namespace {

using Json = nlohmann::json;

/// "a number", "an object": names a value's type without showing the value.
std::string kindOf(const Json& value) {
    // The first letter picks the article: "object" gives "an object", "string" gives "a string".
    // The match must be at position 0, since the "i" inside "string" must not count.
    const std::string_view type = value.type_name();
    const bool vowel = type.find_first_of("aeiou") == 0;
    return std::string(vowel ? "an " : "a ") + std::string(type);
}

/// The parsed file, or why it cannot be used.
struct Loaded {
    Json json;
    JsonProblem problem;

    [[nodiscard]] bool usable() const { return problem.message.empty(); }
};

// A failure comes back as an empty object plus a problem, so callers may treat `json` as an object
// either way.
Loaded load(const std::filesystem::path& file) {
    std::string why;
    const std::optional<std::string> text = readDataFile(file, why);
    if (!text) return {Json::object(), {{}, why}};
    JsonProblem problem;
    Json root = parseJson(*text, problem);
    // Tested before the object check, which would otherwise replace the parser's own problem with
    // a message about the type.
    if (root.is_discarded()) return {Json::object(), problem};
    if (!root.is_object()) return {Json::object(), {{}, "expected a JSON object, got " + kindOf(root)}};
    return {std::move(root), {}};
}

/// The value at `pointer`, or null when there is none or the pointer is malformed.
const Json* at(const Json& root, std::string_view pointer, bool& malformed) {
    malformed = false;
    try {
        const Json::json_pointer ptr{std::string(pointer)};
        // Asking `contains` first turns an absent value into null instead of an exception. A JSON
        // null that is present still gives a non-null pointer. The result points into `root`, so
        // it must not outlive it.
        return root.contains(ptr) ? &root.at(ptr) : nullptr;
    } catch (const Json::exception&) {
        // Malformed pointers, and array steps that are not indices, throw.
        malformed = true;
        return nullptr;
    }
}

/// An ad unit id as the advertising service hands them out.
bool isAdUnitId(const Json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

/// Problems in "ads": the mediation platform's name and the three ad unit ids. Ids are not secret,
/// but no value is shown anyway, as in every other message here.
void validateAds(const Json& root, const std::string& name, std::vector<std::string>& errors) {
    const auto ads = root.find("ads");
    if (ads == root.end()) return;
    if (!ads->is_object()) {
        errors.push_back(name + ":/ads: expected an object, got " + kindOf(*ads));
        return;
    }
    if (const auto platform = ads->find("platform"); platform != ads->end() && !platform->is_string())
        errors.push_back(name + ":/ads/platform: expected a string, got " + kindOf(*platform));

    const auto units = ads->find("units");
    if (units == ads->end()) return;
    if (!units->is_object()) {
        errors.push_back(name + ":/ads/units: expected an object of advert kind to ad unit id, got " +
                         kindOf(*units));
        return;
    }
    for (const char* kind : {"rewarded", "banner", "interstitial"}) {
        const auto unit = units->find(kind);
        if (unit == units->end() || isAdUnitId(*unit)) continue;
        // Gives the length in place of the id: 31 characters reads "a string of 31 characters". An
        // id of the right length with an uppercase letter reads "a string of 32 characters", so
        // there the characters are at fault.
        const std::string got =
            unit->is_string()
                ? "a string of " + std::to_string(unit->get_ref<const std::string&>().size()) + " characters"
                : kindOf(*unit);
        errors.push_back(name + ":/ads/units/" + kind +
                         ": expected an ad unit id of 32 lowercase hexadecimal characters, got " + got);
    }
}

}  // namespace

const BuildSettings& BuildSettings::of(World& world) {
    if (const auto* settings = world.system<BuildSettings>()) return *settings;
    return world.addSystem<BuildSettings>(world.assets().path("settings.json"));
}

const BuildSettings& BuildSettings::install(World& world, nlohmann::json settings) {
    if (auto* existing = world.system<BuildSettings>()) {
        // Replaced in place, not added again, so references already returned by `of` stay valid
        // and see the new values.
        existing->replace(std::move(settings), "build settings");
        return *existing;
    }
    return world.addSystem<BuildSettings>(std::move(settings));
}

BuildSettings::BuildSettings(const std::filesystem::path& file) {
    Loaded loaded = load(file);
    if (!loaded.usable())
        log::line("Build settings: " + loaded.problem.in(file.generic_string()) +
                  "; every build setting takes its default");
    // Runs after a failed load too: the JSON is then an empty object, so lookups fall back to
    // their defaults.
    replace(std::move(loaded.json), file.generic_string());
}

BuildSettings::BuildSettings(nlohmann::json settings, std::string sourceName) {
    replace(std::move(settings), std::move(sourceName));
}

void BuildSettings::replace(nlohmann::json settings, std::string sourceName) {
    json_ = settings.is_object() ? std::move(settings) : Json::object();
    sourceName_ = std::move(sourceName);
    const std::lock_guard lock(mutex_);
    // A pointer reported against the old settings may be wrong in the new ones as well, so it gets
    // a fresh log line.
    reported_.clear();
}

std::string BuildSettings::getString(std::string_view jsonPointer, std::string defaultValue) const {
    bool malformed = false;
    const Json* value = at(json_, jsonPointer, malformed);
    if (malformed) {
        reportOnce(jsonPointer,
                   "\"" + std::string(jsonPointer) + "\" is not a JSON pointer such as \"/a/b\"");
        return defaultValue;
    }
    // Absence is ordinary and logs nothing. A JSON null does not count as absent and goes on to
    // the type check below.
    if (value == nullptr) return defaultValue;
    if (!value->is_string()) {
        reportOnce(jsonPointer, sourceName_ + ":" + std::string(jsonPointer) + " should be a string, got " +
                                    kindOf(*value));
        return defaultValue;
    }
    return value->get<std::string>();
}

void BuildSettings::reportOnce(std::string_view jsonPointer, const std::string& text) const {
    {
        // The lock covers only the set and is released before logging. `emplace` gives false for a
        // pointer already there, which ends the repeat silently.
        const std::lock_guard lock(mutex_);
        if (!reported_.emplace(jsonPointer).second) return;
    }
    log::line("Build settings: " + text + "; using the default");
}

std::vector<std::string> BuildSettings::validate(const std::filesystem::path& file) {
    return validate(file, file.generic_string());
}

std::vector<std::string> BuildSettings::validate(const std::filesystem::path& file,
                                                 std::string_view displayName) {
    const std::string name(displayName);
    const Loaded loaded = load(file);
    if (!loaded.usable()) return {loaded.problem.in(name)};

    std::vector<std::string> errors;
    // Looks up only the last step of `pointer` in `parent`; the full pointer is for the message.
    // For "/attribution/appToken" the key is "appToken", so `parent` must already be the
    // "attribution" object.
    const auto expectString = [&](const Json& parent, const Json::json_pointer& pointer) {
        const auto key = pointer.back();
        const auto it = parent.find(key);
        if (it == parent.end() || it->is_string()) return;
        errors.push_back(
            oneLine(name + ":" + pointer.to_string() + ": expected a string, got " + kindOf(*it)));
    };
    const Json& root = loaded.json;
    expectString(root, Json::json_pointer("/deviceModel"));
    validateAds(root, name, errors);

    const auto attribution = root.find("attribution");
    if (attribution == root.end()) return errors;
    if (!attribution->is_object()) {
        errors.push_back(name + ":/attribution: expected an object, got " + kindOf(*attribution));
        return errors;
    }
    expectString(*attribution, Json::json_pointer("/attribution/appToken"));
    expectString(*attribution, Json::json_pointer("/attribution/environment"));
    // A value that is not a string was reported just above, so only strings are compared here and
    // one mistake gives one message.
    if (const auto env = attribution->find("environment");
        env != attribution->end() && env->is_string() && *env != "production" && *env != "sandbox")
        errors.push_back(name + ":/attribution/environment: expected \"production\" or \"sandbox\", got " +
                         env->dump());

    const auto milestones = attribution->find("milestones");
    if (milestones == attribution->end()) return errors;
    if (!milestones->is_object()) {
        errors.push_back(name + ":/attribution/milestones: expected an object of level to event token, got " +
                         kindOf(*milestones));
        return errors;
    }
    // The `/` operator appends the key as a single step, so even a key containing a slash is found
    // again by `back()`.
    for (const auto& item : milestones->items())
        expectString(*milestones, Json::json_pointer("/attribution/milestones") / item.key());
    return errors;
}

}  // namespace ys
