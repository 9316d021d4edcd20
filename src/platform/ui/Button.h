#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"

namespace ys {

/// A tap target: a pointer press that goes down inside the button's rectangle and comes up
/// inside it again calls `onClick`, in step 1 of the frame the pointer came up (right after
/// input is sampled). Where buttons overlap, only the one drawn on top reacts. The press is
/// still seen by the game's own pointer code. Buttons work on screen canvases only.
class Button : public Component {
  public:
    MethodRef onClick;
    /// False: taps pass it by (and reach no button under it either).
    bool interactable = true;

    static void describe(Fields<Button>& f) {
        f.field("onClick", &Button::onClick, "The method a tap on the button calls")
            .field("interactable", &Button::interactable,
                   "False: taps pass it by and reach no button under it either");
    }

    /// Calls onClick, as a tap does.
    void click() const { onClick.invoke(); }

    void created() override;
};

}  // namespace ys
