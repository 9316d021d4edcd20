#include "platform/tween/Easing.h"

#include <iterator>

#include "platform/tween/EaseNames.h"

namespace ys {

namespace {

// The names are the scene files' table, indexed by the enumerator.
constexpr auto& kNames = EnumNames<Ease>::names;
static_assert(std::size(kNames) == static_cast<std::size_t>(Ease::InOutBounce) + 1);

constexpr bool namesInEnumeratorOrder() {
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i].first != static_cast<Ease>(i)) return false;
    return true;
}
static_assert(namesInEnumeratorOrder());

/// A value outside the enumeration (a bad cast) counts as the default.
std::size_t nameIndex(Ease e) {
    const auto i = static_cast<std::size_t>(e);
    return i < std::size(kNames) ? i : static_cast<std::size_t>(kDefaultEase);
}

}  // namespace

Ease parseEase(std::string_view name, bool& ok) {
    for (const auto& [value, known] : kNames) {
        if (known == name) {
            ok = true;
            return value;
        }
    }
    ok = false;
    return kDefaultEase;
}

std::string_view easeName(Ease easing) {
    return kNames[nameIndex(easing)].second;
}

}  // namespace ys
