/*
 * Checks how a CanvasGroup's alpha reaches the quads drawn below it. The tests set alpha on the
 * components, build the quads afresh and compare their colours, which works because fading is
 * applied while quads are built and is not written back to the components.
 */
#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiTestWorld.h"

namespace ys {
namespace {

using test::UiWorld;

/// A panel (half-transparent image) holding a label, under a group.
struct Panel {
    UiWorld ui{1080, 1920};
    SceneObject& group =
        ui.rect(ui.canvas(), "Group", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}});
    // Anchors from 0 to 1 with a zero size delta make the panel fill the group, and the label
    // fills the panel in the same way.
    SceneObject& panel = ui.rect(group, "Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}});
    SceneObject& label = ui.rect(panel, "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}});
    CanvasGroup& fade = group.addComponent<CanvasGroup>();

    Panel() {
        panel.addComponent<UiImage>().color = Color(0.2f, 0.2f, 0.2f, 0.5f);
        auto& text = label.addComponent<Text>();
        text.text = "I";
        text.color = Color(0.0f, 1.0f, 0.0f, 1.0f);
    }
};

TEST(CanvasGroup, MultipliesTheOpacityOfEverythingBelowItAndNestedGroupsMultiply) {
    Panel p;
    const struct {
        float group, inner;
        // Expected alpha is the component's own times the clamped groups above it. With 0.5 and
        // 0.5 the panel gets 0.5 × 0.5 = 0.25 and the label 1 × 0.5 × 0.5 = 0.25; a group of 2
        // counts as 1.
        float panelAlpha, labelAlpha;
    } cases[] = {{1.0f, 1.0f, 0.5f, 1.0f},
                 {0.5f, 1.0f, 0.25f, 0.5f},
                 {0.5f, 0.5f, 0.25f, 0.25f},
                 {2.0f, 1.0f, 0.5f, 1.0f}};
    // Sits on the label itself, so it fades the label and leaves the panel alone.
    auto& inner = p.label.addComponent<CanvasGroup>();
    for (const auto& c : cases) {
        p.fade.alpha = c.group;
        inner.alpha = c.inner;
        const auto quads = p.ui.quads();
        // The panel's quad comes first and the single letter's second; the indices below rely on
        // that order.
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_FLOAT_EQ(quads[0].color.a, c.panelAlpha) << c.group << " " << c.inner;
        EXPECT_FLOAT_EQ(quads[1].color.a, c.labelAlpha) << c.group << " " << c.inner;
        EXPECT_FLOAT_EQ(quads[1].color.g, 1.0f) << "the colour itself is kept";
    }
}

TEST(CanvasGroup, AtZeroNothingIsDrawnButTheTextKeepsItsColour) {
    Panel p;
    p.fade.alpha = 0.0f;
    EXPECT_TRUE(p.ui.quads().empty());
    EXPECT_FLOAT_EQ(p.label.getComponent<Text>()->color.a, 1.0f);
    p.fade.setEnabled(false);
    EXPECT_EQ(p.ui.quads().size(), 2u) << "a disabled group fades nothing";
}

TEST(CanvasGroup, AFadedButtonStillTakesTaps) {
    Panel p;
    auto& button = p.panel.addComponent<Button>();
    p.fade.alpha = 0.0f;
    // The point is the screen's centre, where the group is anchored. Hit testing still finds the
    // button although nothing of it is drawn.
    EXPECT_EQ(UiSystem::of(p.ui.world).buttonAt(p.ui.world, Vec2(540.0f, 960.0f), p.ui.screen), &button);
}

}  // namespace
}  // namespace ys
