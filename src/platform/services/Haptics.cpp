/*
 * Turns a tap request into a service call: haptic picks the impact by kind, and LocalHaptics
 * counts and records it in tap.
 */
#include "platform/services/Haptics.h"

#include "platform/data/EventOutbox.h"
#include "platform/services/PlayerSettings.h"
#include "platform/world/World.h"

namespace ys {

std::string_view hapticName(HapticKind kind) {
    return kind == HapticKind::Light ? "light" : "medium";
}

void LocalHaptics::tap(HapticKind kind) {
    ++counts_[index(kind)];
    outbox_->record("haptics", hapticName(kind));
}

void haptic(World& world, HapticKind kind) {
    Haptics* haptics = world.service<Haptics>();
    // The null test comes first, so the store is not read without a service.
    if (haptics == nullptr || !hapticsOn(world.store())) return;
    if (kind == HapticKind::Light)
        haptics->lightImpact();
    else
        haptics->mediumImpact();
}

}  // namespace ys
