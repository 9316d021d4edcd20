/*
 * Sizes the strip once, while the component is being created: the device's model name picks the
 * divisor, and the screen height over that divisor gives the strip's height. A later change of
 * screen size is not followed.
 */
#include "services/BannerUI.h"

#include "platform/services/Device.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/world/World.h"

namespace ys {

void BannerUI::created() {
    const std::string& model = Device::of(world()).modelName();
    if (model.starts_with("iPhone")) {
        // Each branch assigns, so a BannerOran value set earlier does not survive.
        BannerOran = 10.0f;
    } else if (model.starts_with("iPad")) {
        BannerOran = 13.0f;
    } else {
        BannerOran = 10.0f;
    }
    bannerBackGround = object().getComponent<UiImage>();
    setBannerBacgkroundSize(bannerBackGround);
}

void BannerUI::setBannerBacgkroundSize(UiImage* bg) {
    UiRect* rect = bg != nullptr ? bg->object().getComponent<UiRect>() : nullptr;
    if (rect == nullptr) return;
    // Screen pixels: the frame's canvas keeps one unit per pixel, as the banner's own size is.
    const Device& device = Device::of(world());
    const auto width = static_cast<float>(device.screenWidth());
    const auto height = static_cast<float>(device.screenHeight());
    // On a screen 2400 high with divisor 10 the strip is 240 high and its offset is 120, half its
    // height.
    rect->setSize({width, height / BannerOran});
    rect->setAnchoredPosition({0.0f, height / (2.0f * BannerOran)});
}

}  // namespace ys
