#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"

namespace ys {

/// Where a text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

template <>
struct EnumNames<TextAnchor> {
    static constexpr std::pair<TextAnchor, std::string_view> names[] = {
        {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
        {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
        {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
        {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
        {TextAnchor::LowerRight, "LowerRight"}};
};

/// A UI text in DejaVu Sans Bold, drawn in its object's rectangle. `fontSize` is the em size in
/// canvas units (reference pixels on a screen canvas, canvas units of a world canvas); "\n"
/// starts a new line, and with `wrap` lines also break at spaces to fit the rectangle's width.
/// A text wider than its rectangle without `wrap` runs over its edges, as aligned, unless
/// `shrinkToFit` draws it smaller: a gate label sized for "X2" then also fits "+250".
class Text final : public Component {
  public:
    /// UTF-8.
    std::string text;
    float fontSize = 36.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = false;
    /// Draws below `fontSize` when the text would be wider or taller than its rectangle.
    bool shrinkToFit = false;

    static void describe(Fields<Text>& f) {
        f.field("text", &Text::text, "What it shows (UTF-8); \\n starts a new line")
            .field("fontSize", &Text::fontSize, "The em size, in canvas units")
            .field("color", &Text::color, "Colour of the letters")
            .field("alignment", &Text::alignment, "Where the lines sit in the rectangle")
            .field("wrap", &Text::wrap, "Also breaks lines at spaces to fit the rectangle's width")
            .field("shrinkToFit", &Text::shrinkToFit,
                   "Draws smaller than fontSize when the text would not fit its rectangle");
    }
};

}  // namespace ys
