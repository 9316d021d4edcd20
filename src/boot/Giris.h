#pragma once

#include "platform/scene/FieldTable.h"
#include "platform/world/Behaviour.h"

namespace ys {

class UiImage;

/// The boot scene's loader: on the very first start it stores "Level1" as the level to open,
/// then loads the stored level behind its loading bar.
class Giris : public Behaviour {
  public:
    /// The boot scene's loading bar; its fill follows the load's progress.
    UiImage* bar = nullptr;

    static void describe(Fields<Giris>& f) {
        f.field("bar", &Giris::bar, "The loading bar, filled with the stored level's load progress");
    }

    void beforeFirstFrame() override;

    /// Loads the stored level asynchronously and fills the bar once a frame until it is live.
    Sequence startLoad();

  private:
    bool noBarLogged_ = false;
};

}  // namespace ys
