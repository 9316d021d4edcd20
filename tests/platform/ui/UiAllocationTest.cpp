// Counts heap allocations while the UI is drawn and tapped every frame: once its glyphs are in
// the atlas and its lists have grown, a frame of UI must not allocate.
#include <gtest/gtest.h>

#include "support/CountingNew.h"

#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiTestWorld.h"
#include "platform/ui/UiTweens.h"

namespace ys {
namespace {

/// Counts a power up and down, as the power label does, and refills the bar.
struct Counter : Component {
    Text* label = nullptr;
    UiImage* bar = nullptr;
    int value = 0;
    void everyFrame() override {
        value = (value + 7) % 2000;
        label->text = std::to_string(value);  // short strings stay inside std::string
        if (world().frameCount() % 30 == 0)
            tweenFill(world().tweens(), *bar, static_cast<float>(value) / 2000.0f, 0.2f);
    }
};

TEST(UiAllocations, DrawingAndTappingAllocateNothingInSteadyState) {
    test::UiWorld ui(540, 960);
    SceneObject& canvas = ui.canvas();
    SceneObject& labelObject =
        ui.rect(canvas, "Power", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {400, 120}, {0, -40}});
    auto& label = labelObject.addComponent<Text>();
    label.fontSize = 90.0f;
    SceneObject& barObject = ui.rect(canvas, "Bar", {{0, 0}, {1, 0}, {0.5f, 0}, {-40, 30}, {0, 20}});
    auto& bar = barObject.addComponent<UiImage>();
    bar.picture = PictureRef{"Box"};
    SceneObject& buttonObject = ui.rect(canvas, "Play", {});
    buttonObject.addComponent<Button>();
    auto& counter = ui.world.createObject("Counter").addComponent<Counter>();
    counter.label = &label;
    counter.bar = &bar;
    auto& script = InputSystem::of(ui.world).addSource<ScriptedInput>();
    for (int frame = 2; frame < 1000; frame += 10) script.tap(When::frame(frame), Vec2(270, 480));

    std::vector<UiQuad> quads;
    const auto frame = [&] {
        ui.world.runFrame();
        quads.clear();
        collectUiQuads(ui.world, 540, 960, quads);
    };
    for (int i = 0; i < 300; ++i) frame();  // every digit rasterised, every list at its size

    const long before = test::heapAllocations();
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(test::heapAllocations() - before, 0);
    EXPECT_FALSE(quads.empty());
}

}  // namespace
}  // namespace ys
