#pragma once

#include <vector>

#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// The notice: a small picture that pops up at a random place on the screen with a random tilt
/// and shrinks away again, when the rig levels up or an enemy dies.
class Notification : public Behaviour {
  public:
    /// The notice of the loaded scene (the last one created).
    static Notification* instance;

    /// Pictures to pick from; the last one is never shown.
    std::vector<PictureRef> nots;

    static void describe(Fields<Notification>& f) {
        f.field("nots", &Notification::nots,
                "The pictures the notice picks from; the last one is never picked unless it is the only one");
    }

    void created() override;
    void destroyed() override;

    /// The pop-up, for the caller to start on one of its own components: it belongs to that
    /// component, and stops where it is if that component's object goes away.
    Sequence openNot();
};

}  // namespace ys
