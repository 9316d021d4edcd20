#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"

namespace ys {

/// The rectangle a UI object takes on a landscape canvas (a screen canvas wider than tall), in
/// place of its UiRect and its position: anchors, pivot, size and anchored position mean what
/// they mean on a UiRect. One screen then serves phones held upright and landscape windows, the
/// shop cards moving out to the screen's sides, say, where portrait stacks them in the middle.
///
/// On a landscape canvas the object's own position is not used, so a tween or animation of it
/// shows only in portrait: give landscape rectangles to panels that stay put, and let what moves
/// sit inside them. Scale and rotation apply as usual.
class LandscapeRect : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 position{0.0f, 0.0f};

    static void describe(Fields<LandscapeRect>& f) {
        f.field("anchorMin", &LandscapeRect::anchorMin,
                "Lower-left anchor, as fractions of the parent rectangle (0,0 its lower left, 1,1 its upper "
                "right)")
            .field("anchorMax", &LandscapeRect::anchorMax,
                   "Upper-right anchor, as fractions of the parent rectangle")
            .field("pivot", &LandscapeRect::pivot,
                   "The point of the rectangle, as fractions of it, placed at the anchored position; scale "
                   "and rotation turn about it")
            .field("sizeDelta", &LandscapeRect::sizeDelta,
                   "Size added to the anchor box, in canvas units: the rectangle's size when both anchors "
                   "are one point")
            .field("position", &LandscapeRect::position,
                   "The anchored position in canvas units, in place of the object's position");
    }
};

}  // namespace ys
