#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/References.h"

namespace ys {

/// A UI picture (or a plain colour when `picture` is empty) stretched over its object's
/// rectangle and tinted by `color`. `fillAmount` shows only the left part of it, 0..1 of its
/// width (values outside are clamped when drawn): a progress bar.
class UiImage final : public Component {
  public:
    PictureRef picture;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float fillAmount = 1.0f;

    static void describe(Fields<UiImage>& f) {
        f.field("picture", &UiImage::picture,
                "The picture stretched over the rectangle; none fills it with the colour")
            .field("color", &UiImage::color, "Tint of the picture, or the colour filled without one")
            .field("fillAmount", &UiImage::fillAmount,
                   "Share of the width shown, from the left, 0 to 1: a progress bar")
            .method("setNativeSize", &UiImage::setNativeSize);
    }

    /// The picture's size in pixels; zero when there is no picture or it cannot be read.
    [[nodiscard]] Vec2 nativeSize() const;
    /// Sizes the object's UiRect to the picture's pixels (one canvas unit per pixel).
    void setNativeSize();
};

}  // namespace ys
