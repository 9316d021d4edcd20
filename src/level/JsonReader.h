#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/FieldTable.h"
#include "platform/scene/Json.h"

namespace ys {

/// JSON text whose top level is an object with one array member "Items", read and written
/// through the field tables of the element type: `{"Items":[{"Level":["Level1"]}]}`.
template <class T>
struct JsonReader {
    /// The top-level object around the array.
    struct Wrapper {
        std::vector<T> Items;

        static void describe(Fields<Wrapper>& f) { f.field("Items", &Wrapper::Items); }
    };

    /// The "Items" of `json`; empty with a line in `errors` when the text is not JSON or does
    /// not have that shape.
    static std::vector<T> FromJson(std::string_view json, std::vector<std::string>& errors) {
        const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
        if (parsed.is_discarded()) {
            errors.emplace_back("not JSON text");
            return {};
        }
        if (!parsed.is_object()) {
            errors.emplace_back("expected an object with \"Items\"");
            return {};
        }
        Wrapper wrapper;
        if (!fromJson(parsed, wrapper, errors)) return {};
        return wrapper.Items;
    }

    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
        Wrapper wrapper;
        wrapper.Items = array;
        return toJson(wrapper).dump(prettyPrint ? 4 : -1);
    }
};

}  // namespace ys
