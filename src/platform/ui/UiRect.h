#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"

namespace ys {

/// The rectangle of a UI object inside its parent's rectangle (the canvas, or the nearest
/// ancestor's rectangle), in canvas units, y up.
///
/// The anchors mark fractions of the parent rectangle (0,0 its bottom-left, 1,1 its top-right);
/// the rectangle is the anchor box grown by `sizeDelta`, and its `pivot` (fractions of the
/// rectangle itself) sits at the anchor box's pivot point moved by the anchored position. The
/// anchored position is the object's local position (x, y): scene files write it as the
/// object's "position", and local-position tweens move UI objects like any other. The
/// object's local scale and rotation apply around the pivot, to the object and everything
/// below it.
///
/// A UI object without a UiRect fills its parent's rectangle (anchors 0..1, sizeDelta 0). On a
/// landscape canvas a LandscapeRect on the object takes the UiRect's place.
class UiRect : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};

    static void describe(Fields<UiRect>& f) {
        f.field("anchorMin", &UiRect::anchorMin,
                "Lower-left anchor, as fractions of the parent rectangle (0,0 its lower left, 1,1 its upper "
                "right)")
            .field("anchorMax", &UiRect::anchorMax,
                   "Upper-right anchor, as fractions of the parent rectangle")
            .field("pivot", &UiRect::pivot,
                   "The point of the rectangle, as fractions of it, placed at the anchored position (the "
                   "object's x and y); scale and rotation turn about it")
            .field("sizeDelta", &UiRect::sizeDelta,
                   "Size added to the anchor box, in canvas units: the rectangle's size when both anchors "
                   "are one point");
    }

    /// Width and height in canvas units as laid out for the Device's current screen size.
    [[nodiscard]] Vec2 size() const;
    /// Changes sizeDelta so the rectangle gets this size (equal to sizeDelta when both anchors
    /// are the same point); the LandscapeRect's when that is the one in effect.
    void setSize(Vec2 size);
    [[nodiscard]] Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 position);

  private:
    [[nodiscard]] Vec2 parentSize() const;
};

}  // namespace ys
