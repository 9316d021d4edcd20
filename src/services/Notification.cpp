/*
 * Plays the notice as one timed sequence on its own transform: reset, pick a picture, fly out
 * while growing, hold, shrink.
 */
#include "services/Notification.h"

#include <algorithm>

#include "platform/ui/UiImage.h"
#include "platform/world/World.h"

namespace ys {

Notification* Notification::instance = nullptr;

void Notification::created() {
    instance = this;
}

void Notification::destroyed() {
    // A newer notice may already have taken the pointer; it must not be cleared then.
    if (instance == this) instance = nullptr;
}

Sequence Notification::openNot() {
    co_await nextFrame();
    TweenEngine& tweens = world().tweens();
    Transform& box = transform();
    // Stops tweens left from an earlier pop-up, which would otherwise pull against the new ones.
    tweens.kill(&box);
    box.setLocalEulerAngles(Vec3(0.0f));

    if (auto* image = object().getComponent<UiImage>(); image != nullptr && !nots.empty()) {
        // The range leaves out its upper bound: four pictures give indices 0 to 2, a single one
        // gives 0.
        const int count = std::max(static_cast<int>(nots.size()) - 1, 1);
        image->picture = nots[static_cast<std::size_t>(world().random().range(0, count))];
        image->setNativeSize();
    }

    box.setLocalPosition(Vec3(0.0f, -300.0f, 0.0f));
    Random& random = world().random();
    tweens.localMoveY(box, static_cast<float>(random.range(400, 800)), 0.2f);
    tweens.localMoveX(box, static_cast<float>(random.range(-400, 400)), 0.2f);
    tweens.scale(box, Vec3(1.0f), 0.3f);
    tweens.localRotateEuler(box, Vec3(static_cast<float>(random.range(-35, 35)), 0.0f, 0.0f), 0.2f);
    // The longest tween takes 0.3 s, so the notice rests about 0.2 s before shrinking.
    co_await seconds(0.5);

    tweens.kill(&box);
    tweens.scale(box, Vec3(0.0f), 0.2f);
}

}  // namespace ys
