#pragma once

#include <string>
#include <string_view>

#include "platform/data/Store.h"

namespace ys::app {

/// Stores `valueText` parsed as `type` ("int", "float" or "string") at `key`, as
/// `yearshot store set KEY TYPE VALUE` does. Numbers are read in full, with no spaces or trailing
/// text, and must fit the type (floats must also be finite). On a bad type, a malformed or
/// out-of-range number, or a failed write, stores nothing, sets `error` to a sentence for the
/// user and returns false.
bool setFromText(Store& store, std::string_view key, std::string_view type, std::string_view valueText,
                 std::string& error);

}  // namespace ys::app
