/*
 * Keeps the known component types and finds them by name or by C++ type. Both lookups point into
 * types_, which owns the entries and to which add() only appends, so registering more types leaves
 * earlier pointers good. Naming a component and invoking a method on an object both rest on the
 * lookup by type.
 */
#include "platform/scene/ComponentRegistry.h"

#include "platform/core/Log.h"

namespace ys {

ComponentRegistry::ComponentRegistry() = default;

ComponentRegistry::~ComponentRegistry() = default;

ComponentRegistry& ComponentRegistry::add(ComponentType type) {
    const ComponentType* sameName = find(type.name);
    const ComponentType* sameType = find(type.type);
    // Both lookups reach the same entry only when this very pair is already registered, so adding
    // it again does nothing.
    if (sameName != nullptr && sameName == sameType) return *this;
    if (sameName != nullptr) log::line("ComponentRegistry: \"" + type.name + "\" now names another type");
    if (sameType != nullptr)
        log::line("ComponentRegistry: type \"" + sameType->name + "\" registered again as \"" + type.name +
                  "\"");
    // Earlier entries stay allocated: tables and messages may still point at them.
    types_.push_back(std::make_unique<ComponentType>(std::move(type)));
    // type has been moved from, so its values are read from the stored entry. sameType stays good
    // because growing types_ moves the unique_ptrs, not what they point at.
    const ComponentType* entry = types_.back().get();
    if (sameType != nullptr) byName_.erase(sameType->name);
    byName_[entry->name] = entry;
    byType_.insert_or_assign(entry->type, entry);
    return *this;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it != byName_.end() ? it->second : nullptr;
}

const ComponentType* ComponentRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it != byType_.end() ? it->second : nullptr;
}

const ComponentType* ComponentRegistry::typeOf(const Component& component) const {
    // typeid on a reference gives the object's dynamic type, so a derived component is not found
    // under its base.
    return find(std::type_index(typeid(component)));
}

std::string_view ComponentRegistry::nameOf(const Component& component) const {
    // The view points into the registered entry's name; an unregistered type gives an empty one.
    const ComponentType* t = typeOf(component);
    return t != nullptr ? std::string_view(t->name) : std::string_view();
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> names;
    names.reserve(byName_.size());
    for (const auto& [name, type] : byName_) names.push_back(name);
    return names;
}

int ComponentRegistry::invoke(SceneObject& object, std::string_view method) const {
    // A method may add components; only those present at the call hear it.
    std::vector<Component*> targets;
    for (const auto& c : object.components()) targets.push_back(c.get());
    int called = 0;
    for (Component* c : targets) {
        const ComponentType* type = typeOf(*c);
        // Unregistered components are passed over and not counted: of three components where two
        // have the method, the result is 2.
        if (type == nullptr) continue;
        if (const MethodEntry* m = type->fields->findMethod(method)) {
            m->invoke(*c);
            ++called;
        }
    }
    return called;
}

}  // namespace ys
