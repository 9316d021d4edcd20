/*
 * Finds and reads files below one root folder and remembers what three of its questions need: the
 * build list, the material names and the picture names. Each is read on the first question and
 * kept until setRoot forgets it. JSON goes through readJsonFile, which turns a failure into a
 * discarded value plus one message, so the callers test the value's kind before using it.
 */
#include "platform/assets/Assets.h"

#include "platform/data/JsonFile.h"

#include <algorithm>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/data/JsonText.h"

#ifndef YEARSHOT_SOURCE_ASSETS
// Used when the build does not define the folder: a relative path, so it resolves against the
// working directory.
#define YEARSHOT_SOURCE_ASSETS "assets"
#endif

namespace ys {

namespace fs = std::filesystem;
using Json = nlohmann::json;

Assets::Assets() : Assets(YEARSHOT_SOURCE_ASSETS) {}

Assets::Assets(fs::path root) : root_(std::move(root)) {}

// Drops the stored list, so a reference obtained from buildList() or an element of it must not be
// kept across this call. The material and picture sets may stay, because the cleared flags make
// the next question reset them before scanning.
void Assets::setRoot(fs::path root) {
    root_ = std::move(root);
    buildList_.reset();
    buildListErrors_.clear();
    materialsScanned_ = false;
    picturesScanned_ = false;
}

fs::path Assets::path(std::string_view name) const {
    return root_ / name;
}

// Both paths are made canonical first, so a relative root and an absolute file can be compared.
// With root "assets" and file "assets/scenes/A.json" the relative part is "scenes/A.json", and the
// root's last component is put back in front.
std::string Assets::displayName(const fs::path& file) const {
    std::error_code ec;
    const fs::path absolute = fs::weakly_canonical(file, ec);
    const fs::path root = fs::weakly_canonical(root_, ec);
    const fs::path relative = absolute.lexically_relative(root);
    if (!ec && !relative.empty() && *relative.begin() != "..")
        return (root.filename() / relative).generic_string();
    return file.generic_string();
}

// Nothing is cached here: each call reads the file again.
Json Assets::readJson(std::string_view name, std::vector<std::string>& errors) const {
    const fs::path file = path(name);
    return readJsonFile(file, displayName(file), errors);
}

// ---- Build list ----------------------------------------------------------------------------------

const std::vector<std::string>& Assets::buildList() {
    // The optional, not an empty list, tells whether the file was read. A failed read stores an
    // empty list, so it is neither retried nor logged again until the root changes.
    if (!buildList_) {
        const fs::path file = path("build.json");
        buildListErrors_.clear();
        buildList_ = readBuildList(file, displayName(file), buildListErrors_);
        for (const std::string& line : buildListErrors_) log::line(line);
    }
    return *buildList_;
}

const std::vector<std::string>& Assets::buildListErrors() {
    // Makes sure the read has happened, so the errors are there even when nobody asked for the
    // list yet.
    buildList();
    return buildListErrors_;
}

int Assets::buildIndexOf(std::string_view name) {
    const auto& list = buildList();
    auto it = std::find(list.begin(), list.end(), name);
    return it != list.end() ? static_cast<int>(it - list.begin()) : -1;
}

std::vector<std::string> Assets::readBuildList(const fs::path& file, const std::string& displayFile,
                                               std::vector<std::string>& errors) {
    std::vector<std::string> names;
    const Json document = readJsonFile(file, displayFile, errors);
    // readJsonFile has already added the message.
    if (document.is_discarded()) return names;
    // The build list sits below scene files, so it reads its one list by hand, with messages
    // in the form every other file's have: "file:/pointer: message".
    const auto report = [&](const std::string& pointer, const std::string& message) {
        errors.push_back(oneLine(displayFile + (pointer.empty() ? "" : ":" + pointer) + ": " + message));
    };
    if (!document.is_object() || !document.contains("scenes")) {
        report("", "expected {\"scenes\": [scene names]}, got " + describeValue(document));
        return names;
    }
    // Unknown keys are reported but do not stop the read: {"scenes": ["A"], "x": 1} still yields
    // "A", with one message at /x.
    for (const auto& [key, value] : document.items()) {
        if (key == "scenes") continue;
        report("/" + pointerSegment(key), "unknown key \"" + key + "\" (the build list has scenes)");
    }
    const Json& scenes = document["scenes"];
    if (!scenes.is_array()) {
        report("/scenes", "expected a list, got " + describeValue(scenes));
        return names;
    }
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i].is_string()) {
            names.push_back(scenes[i].get<std::string>());
        } else {
            report("/scenes/" + std::to_string(i), "expected a string, got " + describeValue(scenes[i]));
            // An empty name holds the place, so later scenes keep their build index: ["A", 5, "B"]
            // gives "A", "", "B", with "B" still at 2.
            names.emplace_back();
        }
    }
    return names;
}

// ---- Names the renderer knows --------------------------------------------------------------------

bool Assets::hasMaterial(std::string_view name) {
    if (!materialsScanned_) {
        // Set before the scan, so a file that is absent or fails to parse is not read again on
        // every question.
        materialsScanned_ = true;
        materials_.reset();
        std::error_code ec;
        if (fs::is_regular_file(path("materials.json"), ec)) {
            std::vector<std::string> ignored;  // the renderer checks its own file
            const Json document = readJson("materials.json", ignored);
            // A file that is not a JSON object leaves the set unset, and every name passes as if
            // the file were absent. An empty object gives an empty set, which no name passes.
            if (document.is_object()) {
                materials_.emplace();
                for (const auto& [key, value] : document.items()) materials_->insert(key);
            }
        }
    }
    return !materials_ || materials_->contains(name);
}

bool Assets::hasPicture(std::string_view name) {
    // A name that leaves the pictures folder is no picture, whether or not the folder exists.
    if (!validName(name)) return false;
    if (!picturesScanned_) {
        picturesScanned_ = true;
        pictures_.reset();
        const fs::path folder = path("pictures");
        std::error_code ec;
        if (fs::is_directory(folder, ec)) {
            // Created before the walk, so an existing but empty folder rejects every name.
            pictures_.emplace();
            for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
                if (!entry.is_regular_file()) continue;
                const fs::path relative = entry.path().lexically_relative(folder);
                // Stored with and without extension: "ui/heart.png" also answers to "ui/heart".
                // The generic form has forward slashes on every platform, as names do.
                pictures_->insert(relative.generic_string());
                pictures_->insert(fs::path(relative).replace_extension().generic_string());
            }
        }
    }
    return !pictures_ || pictures_->contains(name);
}

// ---- Files ---------------------------------------------------------------------------------------

bool Assets::validName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    // Compares whole path components, so "a..b" passes while "a/../b" is refused, even though it
    // would end up inside the folder.
    for (const fs::path& part : fs::path(name))
        if (part == "..") return false;
    return true;
}

Json Assets::readJsonFile(const fs::path& file, const std::string& displayFile,
                          std::vector<std::string>& errors) {
    std::string why;
    const std::optional<std::string> text = readDataFile(file, why);
    if (!text) {
        // A missing file reads as one that cannot be read; the other reasons say more.
        errors.push_back(displayFile + ": " + (why == "no such file" ? "cannot be read" : why));
        return Json::value_t::discarded;
    }
    JsonProblem problem;
    Json value = parseJson(*text, problem);
    if (value.is_discarded()) errors.push_back(problem.in(displayFile));
    return value;
}

}  // namespace ys
