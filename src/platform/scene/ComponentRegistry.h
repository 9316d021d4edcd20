#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/FieldTable.h"

namespace ys {

/// A component type as scene files know it.
struct ComponentType {
    std::string name;
    std::type_index type;
    std::unique_ptr<Component> (*create)();
    const FieldTable* fields;
    /// The object the field table reads and writes: the component as its own type.
    void* (*fieldsOf)(Component&);
    const void* (*constFieldsOf)(const Component&);
};

/// The component types scene files may name, each with its factory, field table and methods.
/// It starts empty: the app, and each test, registers the types it uses (the engine's own with
/// registerPlatformComponents or a folder's register...Components, the game's with its own).
class ComponentRegistry {
  public:
    ComponentRegistry();
    ~ComponentRegistry();
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    /// Makes T known by `name`. Registering the same type under the same name again changes
    /// nothing; a name or a type registered anew replaces the earlier entry (with a log line).
    template <class T>
    requires std::derived_from<T, Component> && std::default_initializable<T> ComponentRegistry& add(
        std::string_view name) {
        return add(
            ComponentType{std::string(name), std::type_index(typeid(T)),
                          []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
                          &FieldTable::of<T>(), [](Component& c) -> void* { return static_cast<T*>(&c); },
                          [](const Component& c) -> const void* { return static_cast<const T*>(&c); }});
    }

    [[nodiscard]] const ComponentType* find(std::string_view name) const;
    [[nodiscard]] const ComponentType* find(std::type_index type) const;
    /// The entry of a component's own (most derived) type, or null when it is not registered.
    [[nodiscard]] const ComponentType* typeOf(const Component& component) const;
    /// Registered name of a component's type, or empty.
    [[nodiscard]] std::string_view nameOf(const Component& component) const;
    template <class T>
    [[nodiscard]] std::string_view nameOf() const {
        const ComponentType* t = find(std::type_index(typeid(T)));
        return t != nullptr ? std::string_view(t->name) : std::string_view();
    }
    /// Every registered name, sorted.
    [[nodiscard]] std::vector<std::string> names() const;

    /// Calls `method` on every component of `object` whose type declared it, in component order;
    /// how animation events reach the game. Returns how many were called.
    int invoke(SceneObject& object, std::string_view method) const;

  private:
    ComponentRegistry& add(ComponentType type);

    std::vector<std::unique_ptr<ComponentType>> types_;
    std::map<std::string, const ComponentType*, std::less<>> byName_;
    std::unordered_map<std::type_index, const ComponentType*> byType_;
};

}  // namespace ys
