#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/JsonFile.h"
#include "platform/data/JsonText.h"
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
        // The text comes from a server: through the guarded reader, so that nesting too deep
        // for the messages (which show values) to walk, or a number no double holds, is a reason.
        JsonProblem problem;
        const nlohmann::json parsed = parseJson(json, problem);
        if (parsed.is_discarded()) {
            const std::string where = problem.pointer.empty() ? "" : problem.pointer + ": ";
            errors.push_back(oneLine("not JSON text: " + where + problem.message));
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
