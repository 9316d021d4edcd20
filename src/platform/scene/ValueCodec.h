#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/ReadContext.h"
#include "platform/scene/References.h"

namespace ys {

/// How one C++ type is written in scene files and records. Each specialisation provides
///
///     static std::string describe();                               // "an integer", for messages
///     static void read(const nlohmann::json&, T&, ReadContext&);   // reports errors to the context
///     static nlohmann::json write(const T&);
///     static bool refersToObjects();                               // read again once the tree exists
///     static nlohmann::json schema();                              // optional: its JSON Schema
///     static const FieldTable* recordFields();                     // optional: a record's fields
///
/// Engine types with a scene form of their own (a layer mask, say) add a specialisation beside
/// their declaration; field tables then accept them like any other.
template <class T>
struct ValueCodec;

class FieldTable;

template <class T>
concept HasValueCodec = requires(const nlohmann::json& j, T& value, ReadContext& ctx) {
    { ValueCodec<T>::describe() } -> std::convertible_to<std::string>;
    ValueCodec<T>::read(j, value, ctx);
    { ValueCodec<T>::write(value) } -> std::convertible_to<nlohmann::json>;
    { ValueCodec<T>::refersToObjects() } -> std::convertible_to<bool>;
};

/// The JSON Schema of T's scene form. A codec without a `schema()` of its own accepts any JSON
/// value as far as the schema knows; the scene reader still checks it.
template <class T>
nlohmann::json valueSchema() {
    if constexpr (requires {
                      { ValueCodec<T>::schema() } -> std::convertible_to<nlohmann::json>;
                  })
        return ValueCodec<T>::schema();
    else
        return nlohmann::json::object();
}

/// The fields of the record T is written as (or each item of a list of records is), so listings
/// can show them; null for every other value.
template <class T>
const FieldTable* valueRecordFields() {
    if constexpr (requires {
                      { ValueCodec<T>::recordFields() } -> std::convertible_to<const FieldTable*>;
                  })
        return ValueCodec<T>::recordFields();
    else
        return nullptr;
}

/// The schema of a name or an object path that may be left empty with null.
inline nlohmann::json nullableStringSchema() {
    return {{"type", nlohmann::json::array({"string", "null"})}};
}

/// Codecs for values that stand on their own; they never need the object tree.
template <class T>
struct PlainCodec {
    static bool refersToObjects() { return false; }
};

template <>
struct ValueCodec<bool> : PlainCodec<bool> {
    static std::string describe() { return "a boolean"; }
    static nlohmann::json schema() { return {{"type", "boolean"}}; }
    static void read(const nlohmann::json& j, bool& out, ReadContext& ctx) {
        if (!j.is_boolean()) return ctx.expected(describe(), j);
        out = j.get<bool>();
    }
    static nlohmann::json write(bool v) { return v; }
};

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) struct ValueCodec<T> : PlainCodec<T> {
    static std::string describe() { return "an integer"; }
    static nlohmann::json schema() {
        return {{"type", "integer"},
                {"minimum", std::numeric_limits<T>::min()},
                {"maximum", std::numeric_limits<T>::max()}};
    }
    static void read(const nlohmann::json& j, T& out, ReadContext& ctx) {
        if (!j.is_number_integer()) return ctx.expected(describe(), j);
        constexpr auto lo = std::numeric_limits<T>::min();
        constexpr auto hi = std::numeric_limits<T>::max();
        const bool fits = j.is_number_unsigned() ? std::cmp_less_equal(j.get<std::uint64_t>(), hi)
                                                 : std::in_range<T>(j.get<std::int64_t>());
        if (!fits)
            return ctx.expected("an integer from " + std::to_string(lo) + " to " + std::to_string(hi), j);
        out = j.is_number_unsigned() ? static_cast<T>(j.get<std::uint64_t>())
                                     : static_cast<T>(j.get<std::int64_t>());
    }
    static nlohmann::json write(T v) { return v; }
};

template <std::floating_point T>
struct ValueCodec<T> : PlainCodec<T> {
    static std::string describe() { return "a number"; }
    static nlohmann::json schema() { return {{"type", "number"}}; }
    static void read(const nlohmann::json& j, T& out, ReadContext& ctx) {
        if (!j.is_number()) return ctx.expected(describe(), j);
        const double d = j.get<double>();
        if (!(d >= -static_cast<double>(std::numeric_limits<T>::max()) &&
              d <= static_cast<double>(std::numeric_limits<T>::max())))
            return ctx.expected("a number within the range of a float", j);
        out = static_cast<T>(d);
    }
    static nlohmann::json write(T v) { return v; }
};

template <>
struct ValueCodec<std::string> : PlainCodec<std::string> {
    static std::string describe() { return "a string"; }
    static nlohmann::json schema() { return {{"type", "string"}}; }
    static void read(const nlohmann::json& j, std::string& out, ReadContext& ctx) {
        if (!j.is_string()) return ctx.expected(describe(), j);
        out = j.get<std::string>();
    }
    static nlohmann::json write(const std::string& v) { return v; }
};

/// Reads a JSON array of `count` numbers into `out`; false (with the error reported) otherwise.
bool readFloats(const nlohmann::json& j, float* out, std::size_t count, std::string_view what,
                ReadContext& ctx);
/// The schema of a JSON array of `min` to `max` numbers.
nlohmann::json numberArraySchema(std::size_t min, std::size_t max);

template <>
struct ValueCodec<Vec2> : PlainCodec<Vec2> {
    static std::string describe() { return "[x, y]"; }
    static nlohmann::json schema() { return numberArraySchema(2, 2); }
    static void read(const nlohmann::json& j, Vec2& out, ReadContext& ctx) {
        Vec2 v;
        if (readFloats(j, &v.x, 2, describe(), ctx)) out = v;
    }
    static nlohmann::json write(const Vec2& v) { return {v.x, v.y}; }
};

template <>
struct ValueCodec<Vec3> : PlainCodec<Vec3> {
    static std::string describe() { return "[x, y, z]"; }
    static nlohmann::json schema() { return numberArraySchema(3, 3); }
    static void read(const nlohmann::json& j, Vec3& out, ReadContext& ctx) {
        Vec3 v;
        if (readFloats(j, &v.x, 3, describe(), ctx)) out = v;
    }
    static nlohmann::json write(const Vec3& v) { return {v.x, v.y, v.z}; }
};

/// Colours (and any Vec4): [r, g, b, a], [r, g, b] with alpha 1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct ValueCodec<Vec4> : PlainCodec<Vec4> {
    static std::string describe() { return "a colour: [r, g, b, a], [r, g, b] or \"#RRGGBB[AA]\""; }
    static nlohmann::json schema();
    static void read(const nlohmann::json& j, Vec4& out, ReadContext& ctx);
    static nlohmann::json write(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
};

/// Rotations are written as Euler angles in degrees, like an object's "rotation".
template <>
struct ValueCodec<Quat> : PlainCodec<Quat> {
    static std::string describe() { return "[x, y, z] Euler angles in degrees"; }
    static nlohmann::json schema() { return numberArraySchema(3, 3); }
    static void read(const nlohmann::json& j, Quat& out, ReadContext& ctx) {
        Vec3 v;
        if (readFloats(j, &v.x, 3, describe(), ctx)) out = quatFromEuler(v);
    }
    static nlohmann::json write(const Quat& q) { return ValueCodec<Vec3>::write(eulerFromQuat(q)); }
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    { EnumNames<E>::names[0].first } -> std::convertible_to<E>;
    { EnumNames<E>::names[0].second } -> std::convertible_to<std::string_view>;
};

template <NamedEnum E>
struct ValueCodec<E> : PlainCodec<E> {
    static std::string describe() {
        std::string text = "one of";
        const char* separator = " ";
        for (const auto& [value, name] : EnumNames<E>::names) {
            text += separator;
            text += '"';
            text += name;
            text += '"';
            separator = ", ";
        }
        return text;
    }
    static nlohmann::json schema() {
        nlohmann::json names = nlohmann::json::array();
        for (const auto& [value, name] : EnumNames<E>::names) names.push_back(std::string(name));
        return {{"enum", std::move(names)}};
    }
    static void read(const nlohmann::json& j, E& out, ReadContext& ctx) {
        if (j.is_string()) {
            const auto& text = j.get_ref<const std::string&>();
            for (const auto& [value, name] : EnumNames<E>::names) {
                if (name == text) {
                    out = value;
                    return;
                }
            }
        }
        ctx.expected(describe(), j);
    }
    static nlohmann::json write(E v) {
        for (const auto& [value, name] : EnumNames<E>::names)
            if (value == v) return std::string(name);
        // A value outside the table (set by code) still shows in dumps.
        return static_cast<std::underlying_type_t<E>>(v);
    }
};

template <HasValueCodec T>
struct ValueCodec<std::vector<T>> {
    static std::string describe() { return "a list (each " + ValueCodec<T>::describe() + ")"; }
    static bool refersToObjects() { return ValueCodec<T>::refersToObjects(); }
    static nlohmann::json schema() { return {{"type", "array"}, {"items", valueSchema<T>()}}; }
    static const FieldTable* recordFields() { return valueRecordFields<T>(); }
    static void read(const nlohmann::json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) return ctx.expected("a list", j);
        std::vector<T> values;
        values.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            auto step = ctx.at(i);
            T value{};
            ValueCodec<T>::read(j[i], value, ctx);
            values.push_back(std::move(value));
        }
        out = std::move(values);
    }
    static nlohmann::json write(const std::vector<T>& values) {
        nlohmann::json j = nlohmann::json::array();
        for (const auto& v : values) j.push_back(ValueCodec<T>::write(v));
        return j;
    }
};

// ---- References -------------------------------------------------------------------------------

/// Object named by a path within the file, or null. Values pass: checks the form only; references
/// pass: resolves, reporting a path that names nothing.
SceneObject* readObjectPath(const nlohmann::json& j, ReadContext& ctx);
nlohmann::json writeObjectPath(const SceneObject* object);

template <>
struct ValueCodec<SceneObject*> {
    static std::string describe() { return "an object path"; }
    static nlohmann::json schema() { return nullableStringSchema(); }
    static bool refersToObjects() { return true; }
    static void read(const nlohmann::json& j, SceneObject*& out, ReadContext& ctx) {
        out = readObjectPath(j, ctx);
    }
    static nlohmann::json write(const SceneObject* v) { return writeObjectPath(v); }
};

template <>
struct ValueCodec<Transform*> {
    static std::string describe() { return "an object path"; }
    static nlohmann::json schema() { return nullableStringSchema(); }
    static bool refersToObjects() { return true; }
    static void read(const nlohmann::json& j, Transform*& out, ReadContext& ctx) {
        SceneObject* object = readObjectPath(j, ctx);
        out = object != nullptr ? &object->transform() : nullptr;
    }
    static nlohmann::json write(const Transform* v) {
        return writeObjectPath(v != nullptr ? &v->object() : nullptr);
    }
};

/// A component of type T on the object at the path (the first one, as getComponent finds it).
template <class T>
requires std::derived_from<T, Component>
struct ValueCodec<T*> {
    static std::string describe() { return "an object path"; }
    static nlohmann::json schema() { return nullableStringSchema(); }
    static bool refersToObjects() { return true; }
    static void read(const nlohmann::json& j, T*& out, ReadContext& ctx) {
        out = nullptr;
        SceneObject* object = readObjectPath(j, ctx);
        if (object == nullptr) return;
        out = object->getComponent<T>();
        if (out == nullptr)
            ctx.failReference("no " + ctx.componentName(typeid(T)) + " component on \"" +
                              j.get<std::string>() + "\"");
    }
    static nlohmann::json write(const T* v) { return writeObjectPath(v != nullptr ? &v->object() : nullptr); }
};

template <>
struct ValueCodec<TemplateRef> : PlainCodec<TemplateRef> {
    static std::string describe() { return "a template name"; }
    static nlohmann::json schema() { return nullableStringSchema(); }
    static void read(const nlohmann::json& j, TemplateRef& out, ReadContext& ctx);
    static nlohmann::json write(const TemplateRef& v);
};

template <>
struct ValueCodec<MaterialRef> : PlainCodec<MaterialRef> {
    static std::string describe() { return "a material name"; }
    static nlohmann::json schema() { return nullableStringSchema(); }
    static void read(const nlohmann::json& j, MaterialRef& out, ReadContext& ctx);
    static nlohmann::json write(const MaterialRef& v) {
        return v.empty() ? nlohmann::json() : nlohmann::json(v.name);
    }
};

template <>
struct ValueCodec<PictureRef> : PlainCodec<PictureRef> {
    static std::string describe() { return "a picture name"; }
    static nlohmann::json schema() { return nullableStringSchema(); }
    static void read(const nlohmann::json& j, PictureRef& out, ReadContext& ctx);
    static nlohmann::json write(const PictureRef& v) {
        return v.empty() ? nlohmann::json() : nlohmann::json(v.name);
    }
};

template <>
struct ValueCodec<MethodRef> {
    static std::string describe() { return "{\"target\": object path, \"method\": name}"; }
    static nlohmann::json schema();
    static bool refersToObjects() { return true; }
    static void read(const nlohmann::json& j, MethodRef& out, ReadContext& ctx);
    static nlohmann::json write(const MethodRef& v);
};

}  // namespace ys
