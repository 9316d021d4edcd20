/*
 * Each function here animates one field of a UI component by giving the tween engine a start, an
 * end and a setter. The setter receives the component as an untyped pointer and casts it back, so
 * the cast must name the type passed as target.
 */
#include "platform/ui/UiTweens.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace ys {

// The fill is one number but the engine's values are Vec4, so it travels in x while the other
// parts stay 0.
TweenRef tweenFill(TweenEngine& tweens, UiImage& image, float end, float seconds) {
    return tweens.value(
        &image, &image.object(), Vec4(image.fillAmount, 0.0f, 0.0f, 0.0f), Vec4(end, 0.0f, 0.0f, 0.0f),
        seconds, [](void* target, const Vec4& v) { static_cast<UiImage*>(target)->fillAmount = v.x; },
        &image);
}

TweenRef tweenColor(TweenEngine& tweens, UiImage& image, const Color& end, float seconds) {
    return tweens.value(
        &image, &image.object(), image.color, end, seconds,
        [](void* target, const Vec4& v) { static_cast<UiImage*>(target)->color = v; }, &image);
}

TweenRef tweenColor(TweenEngine& tweens, Text& text, const Color& end, float seconds) {
    return tweens.value(
        &text, &text.object(), text.color, end, seconds,
        [](void* target, const Vec4& v) { static_cast<Text*>(target)->color = v; }, &text);
}

}  // namespace ys
