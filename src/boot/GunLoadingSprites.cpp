/*
 * Cycles pictures on a UI image with a sequence that pops each one in and out by scale, while the
 * per-frame hook spins the same transform. Creation hides the object at scale zero and starts the
 * first cycle. Each cycle then starts its successor, so the chain lasts until a cycle finds the
 * picture list empty.
 */
#include "boot/GunLoadingSprites.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Log.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/UiImage.h"
#include "platform/world/World.h"

namespace ys {

namespace {

constexpr double kGapSeconds = 0.2;
constexpr double kShownSeconds = 2.0;
constexpr float kPopSeconds = 0.2f;

}  // namespace

void GunLoadingSprites::created() {
    gunInt = 0;
    transform().setLocalScale(Vec3(0.0f));
    startSequence(GunSpriteAnimation());
}

void GunLoadingSprites::everyFrame() {
    const float degrees = world().deltaTime() * rotationSpeed;
    transform().setLocalRotation(transform().localRotation() *
                                 glm::angleAxis(glm::radians(degrees), Vec3(0.0f, 0.0f, 1.0f)));
}

Sequence GunLoadingSprites::GunSpriteAnimation() {
    co_await seconds(kGapSeconds);
    TweenEngine& tweens = world().tweens();
    // Clears what is left of the previous cycle's shrink, which would work against the growth
    // below.
    tweens.kill(&transform());
    if (gunImages.empty()) {
        log::once(noPicturesLogged_, "GunLoadingSprites on \"" + object().path() + "\": no pictures to show");
        co_return;
    }
    gunInt = gunInt + 1;
    // With three pictures the index runs 1, 2, 0; with one it stays 0.
    if (gunInt > static_cast<int>(gunImages.size()) - 1) gunInt = 0;
    if (UiImage* image = object().getComponent<UiImage>()) {
        image->picture = gunImages[static_cast<std::size_t>(gunInt)];
        image->setNativeSize();
    } else {
        log::once(noImageLogged_,
                  "GunLoadingSprites on \"" + object().path() + "\": no image to show pictures on");
    }
    tweens.scale(transform(), Vec3(1.0f), kPopSeconds);
    co_await seconds(kShownSeconds);
    tweens.scale(transform(), Vec3(0.0f), kPopSeconds);
    startSequence(GunSpriteAnimation());
}

}  // namespace ys
