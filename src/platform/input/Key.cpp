/*
 * Translates between keys and their names through one table indexed by the enum's value; lookup by
 * name is a linear search that ignores ASCII case.
 */
#include "platform/input/Key.h"

#include <array>

namespace ys {
namespace {

// The order must match the Key enum, since both directions cast between index and key: Digit0 is
// 26, right after Z at 25.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "A",     "B",     "C",      "D",         "E",   "F",    "G",     "H",  "I",   "J", "K", "L",
    "M",     "N",     "O",      "P",         "Q",   "R",    "S",     "T",  "U",   "V", "W", "X",
    "Y",     "Z",     "0",      "1",         "2",   "3",    "4",     "5",  "6",   "7", "8", "9",
    "Space", "Enter", "Escape", "Backspace", "Tab", "Left", "Right", "Up", "Down"};

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (sameIgnoringCase(kNames[i], name)) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view keyName(Key key) {
    // Unchecked index, so the key must be a real enumerator.
    return kNames[static_cast<std::size_t>(key)];
}

}  // namespace ys
