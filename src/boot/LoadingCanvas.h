#pragma once

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

class UiImage;

/// The holder of a loading screen template's bar, so whoever shows the screen finds the image
/// it fills with the load's progress.
class LoadingCanvas : public Behaviour {
  public:
    UiImage* fillImage = nullptr;

    static void describe(Fields<LoadingCanvas>& f) {
        f.field("fillImage", &LoadingCanvas::fillImage, "The bar filled with the load's progress");
    }
};

}  // namespace ys
