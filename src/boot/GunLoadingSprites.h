#pragma once

#include <vector>

#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"
#include "platform/world/Behaviour.h"

namespace ys {

/// A spinning gun picture on a loading screen. Each cycle waits 0.2 s, shows the next picture
/// growing in over 0.2 s, waits 2 s and starts shrinking it while the next cycle waits, so one
/// picture is seen for 2.4 s and a new one comes every 2.2 s without a gap. Sits on a UI image.
class GunLoadingSprites : public Behaviour {
  public:
    /// The pictures shown in turn; the first cycle shows index 1, index 0 comes after the last.
    std::vector<PictureRef> gunImages;
    /// Index in `gunImages` of the picture shown.
    int gunInt = 0;
    /// Spin about the picture's own z axis, degrees per second.
    float rotationSpeed = 0.0f;

    static void describe(Fields<GunLoadingSprites>& f) {
        f.field("gunImages", &GunLoadingSprites::gunImages,
                "The pictures shown in turn on the object's image")
            .field("gunInt", &GunLoadingSprites::gunInt)
            .field("rotationSpeed", &GunLoadingSprites::rotationSpeed,
                   "Spin about the picture's own z axis, in degrees per second");
    }

    void created() override;
    void everyFrame() override;

    /// One picture's cycle; it starts the next as it ends.
    Sequence GunSpriteAnimation();

  private:
    bool noImageLogged_ = false;
    bool noPicturesLogged_ = false;
};

}  // namespace ys
