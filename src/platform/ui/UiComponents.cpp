/*
 * Lists the UI component types for the registry, each under a name equal to its class name.
 */
#include "platform/ui/UiComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/SettingsPanel.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace ys {

// A new UI component needs its header included above and an entry in this chain to be registered
// here with the others.
void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas")
        .add<UiRect>("UiRect")
        .add<Text>("Text")
        .add<UiImage>("UiImage")
        .add<Button>("Button")
        .add<LandscapeRect>("LandscapeRect")
        .add<CanvasGroup>("CanvasGroup")
        .add<SettingsPanel>("SettingsPanel");
}

}  // namespace ys
