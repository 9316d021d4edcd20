#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ys {

// How messages about JSON files show values and places, alike for every file the game reads.

/// A JSON value as it appears in messages, shortened: `"two"`, `2.5`, `[1,2]`.
std::string describeValue(const nlohmann::json& value);
/// Escapes a key for a JSON pointer segment ("Barrel/Muzzle" -> "Barrel~1Muzzle").
std::string pointerSegment(std::string_view key);
/// A message as it is printed: control characters that a key or a name of the file brought in
/// (a line break, a NUL) written as JSON writes them ("\n", "\u0000"), so that one problem
/// stays one line.
std::string oneLine(std::string_view message);

}  // namespace ys
