/*
 * Holds a type's declared fields and methods as lists, and turns records into JSON and back
 * through them. Entries are added while the table is built; after that readRecord looks each JSON
 * key up with find, lets the entry's own function set the member, and uses nearestName to word the
 * error for a key it doesn't know. writeRecord and recordSchema walk the same list, so what is
 * read, written and described stays in step.
 */
#include "platform/scene/FieldTable.h"

#include <algorithm>
#include <cassert>
#include <cctype>

namespace ys {

const FieldEntry* FieldTable::find(std::string_view name) const {
    for (const FieldEntry& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

const MethodEntry* FieldTable::findMethod(std::string_view name) const {
    for (const MethodEntry& m : methods_)
        if (m.name == name) return &m;
    return nullptr;
}

bool FieldTable::refersToObjects() const {
    return std::any_of(fields_.begin(), fields_.end(), [](const FieldEntry& f) { return f.refersToObjects; });
}

namespace {

// Levenshtein distance without regard to case, kept in one row: row[j] is the cost of turning the
// part of a read so far into the first j letters of b. Swapped letters cost two edits: "tga"
// against "tag" gives 2.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string FieldTable::nearestName(std::string_view name) const {
    // A typo of one or two letters is worth suggesting; anything further is a different word.
    std::size_t best = 3;
    std::string nearest;
    for (const FieldEntry& f : fields_) {
        const std::size_t d = editDistance(name, f.name);
        if (d < best) {
            best = d;
            nearest = f.name;
        }
    }
    return nearest;
}

// find hands out pointers into this list, and growing it can move the entries, so add everything
// before keeping one.
void FieldTable::add(FieldEntry entry) {
    assert(find(entry.name) == nullptr && "a field is declared twice");
    fields_.push_back(std::move(entry));
}

void FieldTable::add(MethodEntry entry) {
    assert(findMethod(entry.name) == nullptr && "a method is declared twice");
    methods_.push_back(std::move(entry));
}

void readRecord(const nlohmann::json& j, void* record, const FieldTable& table, ReadContext& ctx) {
    if (!j.is_object()) return ctx.expected("an object", j);
    for (const auto& [key, value] : j.items()) {
        auto step = ctx.at(key);
        const FieldEntry* field = table.find(key);
        if (field == nullptr) {
            const std::string nearest = table.nearestName(key);
            ctx.fail("unknown field \"" + key + "\"" +
                     (nearest.empty() ? "" : " (did you mean \"" + nearest + "\"?)"));
            continue;
        }
        field->read(record, value, ctx);
    }
}

nlohmann::json writeRecord(const void* record, const FieldTable& table) {
    nlohmann::json j = nlohmann::json::object();
    for (const FieldEntry& f : table.fields()) j[f.name] = f.write(record);
    return j;
}

nlohmann::json fieldSchema(const FieldEntry& field) {
    nlohmann::json schema = field.schema != nullptr ? field.schema() : nlohmann::json::object();
    schema["description"] = field.doc.empty() ? field.type : field.doc + " (" + field.type + ")";
    return schema;
}

// Names no field as required, since readRecord lets absent keys keep their value;
// additionalProperties matches its error for unknown keys.
nlohmann::json recordSchema(const FieldTable& table) {
    nlohmann::json properties = nlohmann::json::object();
    for (const FieldEntry& f : table.fields()) properties[f.name] = fieldSchema(f);
    return {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
}

}  // namespace ys
