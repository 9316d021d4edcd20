#include "platform/render/Material.h"

#include <fstream>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/data/JsonFile.h"
#include "platform/scene/ReadContext.h"
#include "platform/world/World.h"

namespace ys {

MaterialLibrary& MaterialLibrary::of(World& world) {
    if (auto* library = world.system<MaterialLibrary>()) return *library;
    return world.addSystem<MaterialLibrary>(world.assets().path("materials.json"));
}

MaterialLibrary::MaterialLibrary(std::filesystem::path file) : file_(std::move(file)) {
    fallback_.name = "Default";
}

void MaterialLibrary::load() {
    // Set before reading, so a missing or broken file is read and reported once, not on every
    // lookup.
    loaded_ = true;
    std::vector<std::string> errors;
    materials_ = read(file_, file_.string(), errors);
    for (const std::string& e : errors) log::line("materials: " + e);
}

std::vector<std::string> MaterialLibrary::check(const std::filesystem::path& file,
                                                const std::string& displayName) {
    std::vector<std::string> errors;
    read(file, displayName, errors);
    return errors;
}

// Appends problems to `errors` and returns whatever could be read: an empty map when the file as a
// whole fails, otherwise the entries without problems.
MaterialLibrary::Materials MaterialLibrary::read(const std::filesystem::path& file,
                                                 const std::string& displayName,
                                                 std::vector<std::string>& errors) {
    Materials materials;
    std::string why;
    const std::optional<std::string> text = readDataFile(file, why);
    if (!text) {
        errors.push_back(displayName + ": " + (why == "no such file" ? "cannot open the file" : why));
        return materials;
    }
    JsonProblem problem;
    const nlohmann::json document = parseJson(*text, problem);
    if (document.is_discarded()) {
        errors.push_back(problem.in(displayName));
        return materials;
    }
    if (!document.is_object()) {
        errors.push_back(displayName + ": expected a JSON object of materials by name");
        return materials;
    }
    ReadContext context(errors, displayName);
    for (const auto& [name, value] : document.items()) {
        auto step = context.at(name);
        auto material = std::make_unique<Material>();
        material->name = name;
        // Problems are counted per entry: if two were listed before this one and three after it,
        // this entry is dropped while its neighbours stay. A dropped name then counts as unknown
        // in find.
        const std::size_t before = errors.size();
        if (!value.is_object())
            context.expected("an object", value);
        else
            readRecord(value, material.get(), FieldTable::of<Material>(), context);
        if (!material->texture.empty() && !Assets::validName(material->texture.name)) {
            auto texture = context.at("texture");
            context.error("the picture name \"" + material->texture.name + "\" leaves the pictures folder");
        }
        if (errors.size() == before) materials.emplace(name, std::move(material));
    }
    return materials;
}

// Never returns null. Each material sits behind its own unique_ptr and neither map drops entries
// after loading, so the pointer stays good for the library's lifetime.
const Material* MaterialLibrary::find(std::string_view name) {
    if (!loaded_) load();
    // No name means the default material, with nothing logged.
    if (name.empty()) return &fallback_;
    if (auto it = materials_.find(name); it != materials_.end()) return it->second.get();
    auto it = unknown_.find(name);
    if (it == unknown_.end()) {
        log::line("materials: no material \"" + std::string(name) + "\" in " + file_.filename().string() +
                  "; drawing it plain white");
        auto material = std::make_unique<Material>();
        material->name = std::string(name);
        it = unknown_.emplace(std::string(name), std::move(material)).first;
    }
    return it->second.get();
}

bool MaterialLibrary::contains(std::string_view name) {
    if (!loaded_) load();
    return materials_.contains(name);
}

}  // namespace ys
