#include "track/XCanvas.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/Device.h"
#include "platform/ui/Text.h"
#include "platform/world/World.h"
#include "rig/GunParentScript.h"

namespace ys {

XCanvas* XCanvas::instance = nullptr;

namespace {

/// The multiplier never pays more than this; the label caps it as it shows it.
constexpr float kCap = 3.0f;
/// Above this the next step would pass the cap, so the value is set to the cap instead.
constexpr float kCapFrom = 2.9f;
constexpr float kMultiplierPopSeconds = 0.1f;

/// "X1.30": two decimals whatever the value, with the separator of the player's number format
/// (to_chars always writes a point, whatever the process locale says).
std::string multiplierLabel(float value, char separator) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    std::string label = "X" + std::string(digits, result.ptr);
    std::replace(label.begin(), label.end(), '.', separator);
    return label;
}

}  // namespace

void XCanvas::created() {
    instance = this;
    startScale = transform().localScale();
    transform().setLocalScale(Vec3(0.0f));
}

void XCanvas::destroyed() {
    if (instance == this) instance = nullptr;
}

void XCanvas::Summon(const Vec3& /*startPositon*/, const Color& color) {
    TweenEngine& tweens = world().tweens();
    tweens.kill(&transform());

    GunParentScript* rig = GunParentScript::instance;
    if (rig == nullptr) {
        log::once(noRigLogged_, "XCanvas: no rig in this scene, so there is no multiplier to show");
        return;
    }
    if (rig->xAmount > kCapFrom) rig->xAmount = kCap;

    if (Text* text = object().getComponentInChildren<Text>()) {
        text->text = multiplierLabel(rig->xAmount, Device::of(world()).decimalSeparator());
        text->color = color;
    } else {
        log::once(noTextLogged_,
                  "XCanvas on \"" + object().path() + "\": no text to write the multiplier in");
    }

    transform().setLocalScale(Vec3(0.0f));
    tweens.scale(transform(), startScale, kMultiplierPopSeconds);
}

}  // namespace ys
