/*
 * Writes one field of a live component through its registered type's table.
 */
#include "platform/scene/Json.h"

#include "platform/scene/ComponentRegistry.h"

namespace ys {

nlohmann::json fieldToJson(const Component& component, std::string_view field,
                           const ComponentRegistry& registry) {
    const ComponentType* type = registry.typeOf(component);
    const FieldEntry* entry = type != nullptr ? type->fields->find(field) : nullptr;
    if (entry == nullptr) return nlohmann::json::value_t::discarded;
    // write casts the void* back to the component's own type, so constFieldsOf must convert first.
    return entry->write(type->constFieldsOf(component));
}

}  // namespace ys
