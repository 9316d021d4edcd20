/*
 * Parses numbers with std::from_chars, which ignores the locale and refuses leading spaces and a
 * plus sign, then hands the typed value to the store, whose result and error text become the
 * caller's.
 */
#include "app/StoreValueText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace ys::app {

bool setFromText(Store& store, std::string_view key, std::string_view type, std::string_view valueText,
                 std::string& error) {
    const char* begin = valueText.data();
    const char* end = begin + valueText.size();
    const std::string quoted = "\"" + std::string(valueText) + "\"";
    if (type == "int") {
        int value = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        // Tested before the general check, which would call "3000000000" not a whole number.
        if (ec == std::errc::result_out_of_range) {
            error = quoted + " is out of range for an int (" +
                    std::to_string(std::numeric_limits<int>::min()) + " to " +
                    std::to_string(std::numeric_limits<int>::max()) + ")";
            return false;
        }
        // "12abc" reads as 12 without an error, and only `ptr` stopping short of `end` gives it
        // away.
        if (ec != std::errc() || ptr != end || valueText.empty()) {
            error = quoted + " is not a whole number";
            return false;
        }
        return store.set(key, value, error);
    }
    if (type == "float") {
        float value = 0.0f;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec == std::errc::result_out_of_range) {
            error = quoted + " is out of range for a 32-bit float";
            return false;
        }
        if (ec != std::errc() || ptr != end || valueText.empty()) {
            error = quoted + " is not a number";
            return false;
        }
        // from_chars takes "inf" and "nan" as valid floats, so they get this far.
        if (!std::isfinite(value)) {
            error = quoted + " is not a finite number";
            return false;
        }
        return store.set(key, value, error);
    }
    // No parsing here: the text is passed on unchanged, even when empty.
    if (type == "string") return store.set(key, valueText, error);
    error = "unknown type \"" + std::string(type) + "\" (expected int, float or string)";
    return false;
}

}  // namespace ys::app
