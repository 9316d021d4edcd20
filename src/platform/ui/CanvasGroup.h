#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace ys {

/// Fades a UI object and everything below it as one: `alpha` (0 … 1, clamped when drawn)
/// multiplies the opacity of every image and text at or below the object, and groups inside
/// groups multiply. The colours themselves are left alone, so a colour tween on a text below
/// (a flash) and a fade of its group go on together. Taps are not affected.
class CanvasGroup : public Component {
  public:
    float alpha = 1.0f;

    static void describe(Fields<CanvasGroup>& f) { f.field("alpha", &CanvasGroup::alpha); }
};

}  // namespace ys
