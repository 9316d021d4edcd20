#include "platform/tween/Easing.h"

#include <iterator>

#include "platform/tween/EaseNames.h"

namespace ys {

namespace {

// The names are the scene files' table, indexed by the enumerator.
constexpr auto& kEaseNames = EnumNames<Ease>::names;
static_assert(std::size(kEaseNames) == static_cast<std::size_t>(Ease::InOutBounce) + 1);

constexpr bool namesInEnumeratorOrder() {
    for (std::size_t i = 0; i < std::size(kEaseNames); ++i)
        if (kEaseNames[i].first != static_cast<Ease>(i)) return false;
    return true;
}
static_assert(namesInEnumeratorOrder());

/// A value outside the enumeration (a bad cast) counts as the default.
std::size_t nameIndex(Ease e) {
    const auto i = static_cast<std::size_t>(e);
    return i < std::size(kEaseNames) ? i : static_cast<std::size_t>(kDefaultEase);
}

}  // namespace

Ease parseEase(std::string_view name, bool& ok) {
    for (const auto& [value, known] : kEaseNames) {
        if (known == name) {
            ok = true;
            return value;
        }
    }
    ok = false;
    return kDefaultEase;
}

std::string_view easeName(Ease easing) {
    return kEaseNames[nameIndex(easing)].second;
}

}  // namespace ys
