/*
 * Ties the panel's buttons to the settings in the store. The store is the only place the on and
 * off states live: a toggle writes the opposite of what it reads there, then showSwitches() reads
 * it back and sets the looks.
 */
#include "platform/ui/SettingsPanel.h"

#include "platform/core/SceneObject.h"
#include "platform/services/PlayerSettings.h"
#include "platform/world/World.h"

namespace ys {

namespace {

// References left unset in the scene are skipped, so a panel may lack any of its looks.
void show(SceneObject* object, bool shown) {
    if (object != nullptr) object->setActive(shown);
}

}  // namespace

void SettingsPanel::created() {
    show(panel, false);
    showSwitches();
}

void SettingsPanel::openSettings() {
    // The store may have been changed from outside since the panel was last shown.
    showSwitches();
    show(panel, true);
}

void SettingsPanel::closeSettings() {
    show(panel, false);
}

void SettingsPanel::toggleHaptics() {
    Store& store = world().store();
    setHapticsOn(store, !hapticsOn(store));
    showSwitches();
}

void SettingsPanel::toggleReducedMotion() {
    Store& store = world().store();
    setReducedMotion(store, !reducedMotion(store));
    showSwitches();
}

bool SettingsPanel::isOpen() const {
    return panel != nullptr && panel->activeSelf();
}

// Sets both looks of a switch from one value, so exactly one of each pair is active.
void SettingsPanel::showSwitches() {
    const Store& store = world().store();
    const bool haptics = hapticsOn(store);
    const bool calm = reducedMotion(store);
    show(hapticsOnLook, haptics);
    show(hapticsOffLook, !haptics);
    show(reducedMotionOnLook, calm);
    show(reducedMotionOffLook, !calm);
}

}  // namespace ys
