#include "platform/data/RemoteSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <utility>

#include "platform/core/Log.h"
#include "platform/data/JsonFile.h"
#include "platform/data/JsonText.h"

namespace ys {
namespace {

using Json = nlohmann::json;

/// The contents of a file, or the reason it could not be read.
struct FileText {
    std::optional<std::string> text;
    bool missing = false;
    std::string problem;
};

FileText readFile(const std::filesystem::path& file) {
    std::string why;
    std::optional<std::string> text = readDataFile(file, why);
    if (!text) return {std::nullopt, why == "no such file", why};
    return {std::move(text), false, {}};
}

/// "a string (\"fast\")": enough for a developer to find the value in the file.
std::string describe(const Json& value) {
    if (value.is_null()) return "null";
    constexpr std::size_t kShown = 60;
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > kShown) text = text.substr(0, kShown) + "...";
    const std::string_view type = value.type_name();
    const bool vowel = type.find_first_of("aeiou") == 0;
    return std::string(vowel ? "an " : "a ") + std::string(type) + " (" + text + ")";
}

/// A settings object, and the values in it that no number can hold (1e400), which were read as
/// absent so that the other settings still count.
struct Parsed {
    Json root;
    std::vector<JsonProblem> outOfRange;
};

/// Parses `text` into a JSON object; on failure returns the reason.
std::optional<std::string> parseObject(std::string text, Parsed& parsed) {
    // Each pass blanks the first number out of range and parses again, so one wild value
    // costs its own setting, not the whole file.
    constexpr int kMostBlanked = 64;
    JsonProblem problem;
    for (int pass = 0;; ++pass) {
        parsed.root = parseJson(text, problem);
        if (!parsed.root.is_discarded()) break;
        if (problem.length == 0 || pass == kMostBlanked)
            return problem.pointer.empty() ? problem.message : problem.pointer + ": " + problem.message;
        parsed.outOfRange.push_back(problem);
        text.replace(problem.offset, problem.length, "null");
    }
    if (!parsed.root.is_object()) {
        return "the root must be an object of key to value, but it is " + describe(parsed.root);
    }
    return std::nullopt;
}

bool fitsInt(const Json& value) {
    // Checked first: is_number_integer() is also true for unsigned numbers.
    if (value.is_number_unsigned()) return std::in_range<int>(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::in_range<int>(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::trunc(number) == number && number >= std::numeric_limits<int>::min() &&
               number <= std::numeric_limits<int>::max();
    }
    return false;
}

bool fitsFloat(const Json& value) {
    return value.is_number() && std::abs(value.get<double>()) <= std::numeric_limits<float>::max();
}

bool isBool(const Json& value) {
    return value.is_boolean();
}
bool isString(const Json& value) {
    return value.is_string();
}

/// What the read of a kind accepts, and how a check names it.
struct KindRule {
    bool (*accepts)(const Json&);
    const char* expected;
};

KindRule ruleOf(RemoteSettings::Kind kind) {
    switch (kind) {
        case RemoteSettings::Kind::Int:
            return {fitsInt, "a whole number"};
        case RemoteSettings::Kind::Float:
            return {fitsFloat, "a number"};
        case RemoteSettings::Kind::Bool:
            return {isBool, "true or false"};
        case RemoteSettings::Kind::String:
            return {isString, "a string"};
    }
    return {isString, "a string"};
}

}  // namespace

RemoteSettings::RemoteSettings() : RemoteSettings(Values{}, "no remote settings") {}

RemoteSettings::RemoteSettings(Values values, std::string sourceName)
    : values_(std::move(values)),
      sourceName_(std::move(sourceName)),
      reported_(std::make_shared<std::set<std::string, std::less<>>>()) {}

RemoteSettings RemoteSettings::fromFile(const std::filesystem::path& file) {
    const std::string name = "\"" + file.string() + "\"";
    FileText contents = readFile(file);
    // Normal on a first start, and so on every command until the studio sends settings: not
    // worth a line each time.
    if (contents.missing) return {};
    if (!contents.text) {
        log::line("RemoteSettings: " + name + ": " + contents.problem + "; using built-in defaults");
        return {};
    }
    return fromJsonText(*contents.text, name);
}

std::optional<std::string> RemoteSettings::unusable(const std::filesystem::path& file) {
    const FileText contents = readFile(file);
    if (!contents.text) return contents.problem;
    Parsed parsed;
    return parseObject(*contents.text, parsed);
}

RemoteSettings RemoteSettings::fromJsonText(std::string_view text, std::string_view sourceName) {
    Parsed parsed;
    if (const auto problem = parseObject(std::string(text), parsed)) {
        log::line("RemoteSettings: " + std::string(sourceName) + ": " + *problem +
                  "; using built-in defaults");
        return {};
    }
    Values values;
    for (auto& [key, value] : parsed.root.items()) values.emplace(key, std::move(value));
    RemoteSettings settings(std::move(values), std::string(sourceName));
    for (const JsonProblem& blanked : parsed.outOfRange) {
        log::line("RemoteSettings: " + blanked.in(sourceName) + "; using the built-in default");
        // Said once here: the reads that find the blanked value keep quiet about it.
        if (blanked.pointer.size() > 1 && blanked.pointer.find('/', 1) == std::string::npos)
            settings.reported_->insert(nlohmann::json::json_pointer(blanked.pointer).back());
    }
    return settings;
}

const nlohmann::json* RemoteSettings::find(std::string_view key, std::string_view expected,
                                           bool (*accepts)(const nlohmann::json&)) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return nullptr;
    if (accepts(found->second)) return &found->second;
    if (reported_->insert(std::string(key)).second) {
        log::line("RemoteSettings: " + sourceName_ + ": \"" + std::string(key) + "\" should be " +
                  std::string(expected) + " but is " + describe(found->second) +
                  "; using the built-in default");
    }
    return nullptr;
}

int RemoteSettings::getInt(std::string_view key, int defaultValue) const {
    const Json* value = find(key, "an int", fitsInt);
    // An integral float such as 3.0 converts exactly; fitsInt has checked the range.
    return value ? static_cast<int>(value->get<double>()) : defaultValue;
}

float RemoteSettings::getFloat(std::string_view key, float defaultValue) const {
    const Json* value = find(key, "a float", fitsFloat);
    return value ? value->get<float>() : defaultValue;
}

bool RemoteSettings::getBool(std::string_view key, bool defaultValue) const {
    const Json* value = find(key, "a bool", isBool);
    return value ? value->get<bool>() : defaultValue;
}

std::string RemoteSettings::getString(std::string_view key, std::string defaultValue) const {
    const Json* value = find(key, "a string", isString);
    return value ? value->get<std::string>() : std::move(defaultValue);
}

std::vector<std::string> RemoteSettings::validate(const std::filesystem::path& file,
                                                  std::span<const Key> known) {
    const std::string name = file.string();
    const FileText contents = readFile(file);
    if (!contents.text) return {name + ": " + contents.problem};
    Parsed parsed;
    if (const auto problem = parseObject(*contents.text, parsed)) return {name + ": " + *problem};
    std::vector<std::string> problems;
    for (const JsonProblem& blanked : parsed.outOfRange) problems.push_back(blanked.in(name));
    for (const auto& item : parsed.root.items()) {
        // Named copies rather than a structured binding: clang before 16 cannot capture those.
        const std::string& key = item.key();
        const Json& value = item.value();
        // Already said as out of range.
        if (std::any_of(parsed.outOfRange.begin(), parsed.outOfRange.end(),
                        [&](const JsonProblem& p) { return p.pointer == "/" + pointerSegment(key); }))
            continue;
        const std::string where = oneLine(name + ":/" + pointerSegment(key) + ": ");
        const auto rule =
            std::find_if(known.begin(), known.end(), [&](const Key& k) { return k.name == key; });
        if (rule != known.end()) {
            const KindRule kind = ruleOf(rule->kind);
            if (!kind.accepts(value))
                problems.push_back(where + "expected " + kind.expected + ", got " + describeValue(value));
        } else if (value.is_structured() || value.is_null()) {
            problems.push_back(where + "expected a number, a string, true or false, got " +
                               describeValue(value));
        }
    }
    return problems;
}

}  // namespace ys
