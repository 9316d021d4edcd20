#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/FieldTable.h"

namespace ys {

class ComponentRegistry;

/// A plain data record (a struct with `describe`) as a JSON object of all its fields; any other
/// type with a ValueCodec as its JSON value.
template <HasValueCodec T>
nlohmann::json toJson(const T& record) {
    return ValueCodec<T>::write(record);
}

/// Reads a record from JSON through its field table: absent keys keep their value; unknown keys
/// and wrong types are errors, each a line "<JSON pointer>: expected ..., got ..." added to
/// `errors`. A record that can be copied is left untouched when anything is wrong.
template <HasValueCodec T>
bool fromJson(const nlohmann::json& j, T& record, std::vector<std::string>& errors) {
    const std::size_t before = errors.size();
    ReadContext ctx(errors);
    if constexpr (std::is_copy_assignable_v<T>) {
        T copy = record;
        ValueCodec<T>::read(j, copy, ctx);
        if (errors.size() != before) return false;
        record = std::move(copy);
        return true;
    } else {
        ValueCodec<T>::read(j, record, ctx);
        return errors.size() == before;
    }
}

/// One field of a live component as JSON, for state dumps and watches ("object path + component
/// + field"). A discarded value (is_discarded()) when the type is not in `registry` or has no
/// such field.
nlohmann::json fieldToJson(const Component& component, std::string_view field,
                           const ComponentRegistry& registry);

}  // namespace ys
