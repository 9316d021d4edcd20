/*
 * Checks that the settings panel shows the values held in the world's store and that its toggles
 * write them there. Opening the panel reads the store and activates one of two look objects per
 * switch. The tests drive the panel and the store's helper functions separately and then compare
 * the two sides.
 */
#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/data/Store.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/SettingsPanel.h"
#include "platform/world/World.h"

namespace ys {
namespace {

/// A panel with both switches' looks, closed.
struct SettingsPanelScene {
    World world;
    SceneObject& root = world.createObject("Settings");
    SceneObject& panelObject = world.createObject("Panel", &root);
    SceneObject& hapticsOn = world.createObject("HapticsOn", &panelObject);
    SceneObject& hapticsOff = world.createObject("HapticsOff", &panelObject);
    SceneObject& calmOn = world.createObject("CalmOn", &panelObject);
    SceneObject& calmOff = world.createObject("CalmOff", &panelObject);
    // Declared last because wire() takes the addresses of the objects above while this member is
    // being initialised.
    SettingsPanel& settings = wire(root.addComponent<SettingsPanel>());

    SettingsPanel& wire(SettingsPanel& s) {
        s.panel = &panelObject;
        s.hapticsOnLook = &hapticsOn;
        s.hapticsOffLook = &hapticsOff;
        s.reducedMotionOnLook = &calmOn;
        s.reducedMotionOffLook = &calmOff;
        // Comes after the panel pointer is set, so that the close acts on the wired panel and the
        // tests start from a closed one.
        s.closeSettings();
        return s;
    }
};

TEST(SettingsPanel, OpeningShowsWhatTheStoreHoldsThenEvenIfItChangedWhileClosed) {
    SettingsPanelScene p;
    p.settings.openSettings();
    EXPECT_TRUE(p.settings.isOpen());
    // An untouched store gives haptics on and reduced motion off.
    EXPECT_TRUE(p.hapticsOn.activeSelf());
    EXPECT_FALSE(p.hapticsOff.activeSelf());
    EXPECT_TRUE(p.calmOff.activeSelf());
    EXPECT_FALSE(p.calmOn.activeSelf());

    p.settings.closeSettings();
    EXPECT_FALSE(p.settings.isOpen());
    // Written straight to the store while the panel is closed, so the looks can be right
    // afterwards only if opening reads it again.
    setHapticsOn(p.world.store(), false);
    setReducedMotion(p.world.store(), true);
    p.settings.openSettings();
    EXPECT_TRUE(p.hapticsOff.activeSelf());
    EXPECT_FALSE(p.hapticsOn.activeSelf());
    EXPECT_TRUE(p.calmOn.activeSelf());
    EXPECT_FALSE(p.calmOff.activeSelf());
}

TEST(SettingsPanel, ASwitchWithoutLooksOrPanelStillFlipsItsStoredValue) {
    World world;
    auto& settings = world.createObject("Settings").addComponent<SettingsPanel>();
    settings.openSettings();
    // Without a panel object there is nothing to open, so the call has no effect and the toggles
    // still work.
    EXPECT_FALSE(settings.isOpen());
    settings.toggleHaptics();
    settings.toggleReducedMotion();
    EXPECT_FALSE(hapticsOn(world.store()));
    EXPECT_TRUE(reducedMotion(world.store()));
    // The second toggle takes haptics back from false to its starting value of true.
    settings.toggleHaptics();
    EXPECT_TRUE(hapticsOn(world.store()));
}

}  // namespace
}  // namespace ys
