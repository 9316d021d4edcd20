#include "track/BonusXs.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Template.h"
#include "platform/ui/Text.h"
#include "platform/world/World.h"

namespace ys {

namespace {

/// Every label of the row hangs a little larger than its template, whatever the template says.
constexpr float kLabelScale = 1.25f;

}  // namespace

void BonusXs::created() {
    startX = 1;
    startDot = 0;
    if (xsList.empty()) return;
    if (!xCanvas) {
        log::once(noTemplateLogged_,
                  "BonusXs on \"" + object().path() + "\": no label template, so the row stays bare");
        return;
    }

    for (std::size_t i = 0; i < xsList.size(); ++i) {
        if (i != 0) {
            ++startDot;
            if (startDot % 10 == 0) {
                ++startX;
                startDot = 0;
            }
        }
        Transform* step = xsList[i];
        if (step == nullptr) continue;

        SceneObject& label = xCanvas->instantiate(world(), &step->object());
        label.transform().setLocalPosition(canvasPos);
        label.transform().setLocalEulerAngles(canvasRot);
        label.transform().setLocalScale(Vec3(kLabelScale));

        // The row is printed scenery, the same on every phone: always a point, never the
        // device's separator.
        const std::string written = std::to_string(startX) + "." + std::to_string(startDot);
        for (Text* text : label.getComponentsInChildren<Text>(Inactive::Skip)) text->text = written;
    }
}

}  // namespace ys
