#pragma once

#include "platform/core/Math.h"
#include "platform/tween/TweenEngine.h"

namespace ys {

class UiImage;
class Text;

// Tweens of UI values. Each is keyed by the component (kill(&image) or kill(&text) ends it)
// and owned by the component's object, so it ends silently when the object is destroyed.
// Scale, rotation and position of UI objects tween through their transforms as usual.

/// The fill amount of an image, from its current value.
TweenRef tweenFill(TweenEngine& tweens, UiImage& image, float end, float seconds);
/// The tint of an image, from its current colour.
TweenRef tweenColor(TweenEngine& tweens, UiImage& image, const Color& end, float seconds);
/// The colour of a text, from its current colour.
TweenRef tweenColor(TweenEngine& tweens, Text& text, const Color& end, float seconds);

}  // namespace ys
