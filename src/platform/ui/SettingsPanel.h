#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace ys {

class SceneObject;

/// The player's settings behind a gear button: a panel with a switch for haptics and one for
/// reduced motion, each kept in the store as soon as it is flipped (PlayerSettings.h). A switch
/// shows its state by which of its two looks is active. The panel starts closed; the buttons
/// call the methods below.
class SettingsPanel : public Component {
  public:
    /// What the gear opens: the switches, a close button and whatever keeps taps off the
    /// screen beneath while it is open.
    SceneObject* panel = nullptr;
    /// The haptics switch when on, and when off.
    SceneObject* hapticsOnLook = nullptr;
    SceneObject* hapticsOffLook = nullptr;
    /// The reduced-motion switch when on, and when off.
    SceneObject* reducedMotionOnLook = nullptr;
    SceneObject* reducedMotionOffLook = nullptr;

    static void describe(Fields<SettingsPanel>& f) {
        f.field("panel", &SettingsPanel::panel, "The panel the gear opens and the close control hides")
            .field("hapticsOnLook", &SettingsPanel::hapticsOnLook, "Shown while haptics are on")
            .field("hapticsOffLook", &SettingsPanel::hapticsOffLook, "Shown while haptics are off")
            .field("reducedMotionOnLook", &SettingsPanel::reducedMotionOnLook,
                   "Shown while reduced motion is on")
            .field("reducedMotionOffLook", &SettingsPanel::reducedMotionOffLook,
                   "Shown while reduced motion is off")
            .method("openSettings", &SettingsPanel::openSettings)
            .method("closeSettings", &SettingsPanel::closeSettings)
            .method("toggleHaptics", &SettingsPanel::toggleHaptics)
            .method("toggleReducedMotion", &SettingsPanel::toggleReducedMotion);
    }

    void created() override;

    /// Shows the panel with the switches as the store has them.
    void openSettings();
    void closeSettings();
    void toggleHaptics();
    void toggleReducedMotion();

    [[nodiscard]] bool isOpen() const;

  private:
    void showSwitches();
};

}  // namespace ys
