#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/scene/ValueCodec.h"

namespace ys {

/// One declared field: how it reads, writes and checks its JSON form.
struct FieldEntry {
    std::string name;
    /// What a value must look like, for messages ("an integer", "[x, y, z]", "an object path").
    std::string type;
    /// What the field is for, shown to people writing scene files; empty when undeclared.
    std::string doc;
    /// The JSON Schema its values must satisfy.
    nlohmann::json (*schema)() = nullptr;
    /// The fields of the record its value is (itself or each item of its list); null otherwise.
    const FieldTable* (*recordFields)() = nullptr;
    /// Names objects (directly or inside a list or record): read again once the tree exists.
    bool refersToObjects = false;
    /// Sets the field of `object` (a pointer to the declaring type) from `value`.
    std::function<void(void* object, const nlohmann::json& value, ReadContext&)> read;
    std::function<nlohmann::json(const void* object)> write;
    /// Reports what is wrong with `value` without touching any object.
    std::function<void(const nlohmann::json& value, ReadContext&)> validate;
};

/// A no-argument method callable by name (buttons, animation events).
struct MethodEntry {
    std::string name;
    std::function<void(Component&)> invoke;
};

class FieldTable;

/// The builder a type's `describe` fills in, one line per field:
///
///     static void describe(ys::Fields<SingleDoor>& f) {
///         f.field("doorNumber", &SingleDoor::doorNumber).field("panel", &SingleDoor::panel)
///          .method("startGame", &SingleDoor::startGame);
///     }
template <class T>
class Fields {
  public:
    explicit Fields(FieldTable& table) : table_(&table) {}

    /// `member` may belong to a base class of T. `doc` says what the field is for (the scene
    /// schema shows it to people editing scene files).
    template <class C, class M>
    requires std::is_base_of_v<C, T> Fields& field(std::string_view name, M C::*member,
                                                   std::string_view doc = {});

    /// A no-argument member function (or any callable taking T&) that scenes may name.
    template <class F>
    requires std::derived_from<T, Component> && std::invocable<F, T&> Fields& method(std::string_view name,
                                                                                     F fn);

  private:
    FieldTable* table_;
};

template <class T>
concept Described = requires(Fields<T>& f) {
    T::describe(f);
};

/// Every field and method a type declares, built once from `T::describe`.
class FieldTable {
  public:
    /// The table of T; empty when T declares nothing.
    template <class T>
    static const FieldTable& of() {
        static const FieldTable table = build<T>();
        return table;
    }

    [[nodiscard]] const std::vector<FieldEntry>& fields() const { return fields_; }
    [[nodiscard]] const FieldEntry* find(std::string_view name) const;
    [[nodiscard]] const std::vector<MethodEntry>& methods() const { return methods_; }
    [[nodiscard]] const MethodEntry* findMethod(std::string_view name) const;
    /// Some field names objects, so reading it must wait for the whole tree.
    [[nodiscard]] bool refersToObjects() const;
    /// The declared name nearest to a misspelt one, or empty when none is close.
    [[nodiscard]] std::string nearestName(std::string_view name) const;

    void add(FieldEntry entry);
    void add(MethodEntry entry);

  private:
    template <class T>
    static FieldTable build() {
        FieldTable table;
        if constexpr (Described<T>) {
            Fields<T> fields(table);
            T::describe(fields);
        }
        return table;
    }

    std::vector<FieldEntry> fields_;
    std::vector<MethodEntry> methods_;
};

template <class T>
template <class C, class M>
requires std::is_base_of_v<C, T> Fields<T>
&Fields<T>::field(std::string_view name, M C::*member, std::string_view doc) {
    static_assert(HasValueCodec<M>,
                  "no ys::ValueCodec for this field's type: use a supported type or specialise ValueCodec");
    FieldEntry entry;
    entry.name = std::string(name);
    entry.type = ValueCodec<M>::describe();
    entry.doc = std::string(doc);
    entry.schema = &valueSchema<M>;
    entry.recordFields = &valueRecordFields<M>;
    entry.refersToObjects = ValueCodec<M>::refersToObjects();
    entry.read = [member](void* object, const nlohmann::json& value, ReadContext& ctx) {
        ValueCodec<M>::read(value, static_cast<T*>(object)->*member, ctx);
    };
    entry.write = [member](const void* object) {
        return ValueCodec<M>::write(static_cast<const T*>(object)->*member);
    };
    entry.validate = [](const nlohmann::json& value, ReadContext& ctx) {
        M scratch{};
        ValueCodec<M>::read(value, scratch, ctx);
    };
    table_->add(std::move(entry));
    return *this;
}

template <class T>
template <class F>
requires std::derived_from<T, Component> && std::invocable<F, T&> Fields<T>
&Fields<T>::method(std::string_view name, F fn) {
    table_->add(MethodEntry{std::string(name), [fn](Component& c) { std::invoke(fn, static_cast<T&>(c)); }});
    return *this;
}

/// Reads a JSON object into a record through its table: unknown keys are errors, absent keys keep
/// their value.
void readRecord(const nlohmann::json& j, void* record, const FieldTable& table, ReadContext& ctx);
nlohmann::json writeRecord(const void* record, const FieldTable& table);
/// The schema of one field: its value's form, with its doc text (or else its kind) as description.
nlohmann::json fieldSchema(const FieldEntry& field);
/// A JSON object of the table's fields, no others.
nlohmann::json recordSchema(const FieldTable& table);

/// Plain data records (a struct with `describe`, not a component) nest as JSON objects.
template <Described T>
requires(!std::derived_from<T, Component>) struct ValueCodec<T> {
    static std::string describe() { return "an object"; }
    static bool refersToObjects() { return FieldTable::of<T>().refersToObjects(); }
    static nlohmann::json schema() { return recordSchema(FieldTable::of<T>()); }
    static const FieldTable* recordFields() { return &FieldTable::of<T>(); }
    static void read(const nlohmann::json& j, T& out, ReadContext& ctx) {
        readRecord(j, &out, FieldTable::of<T>(), ctx);
    }
    static nlohmann::json write(const T& v) { return writeRecord(&v, FieldTable::of<T>()); }
};

}  // namespace ys
