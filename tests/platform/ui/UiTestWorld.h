/*
 * Gives UI tests a world with a chosen screen size, builders for canvases and rectangles, and
 * readers for the resulting geometry. A test makes a canvas, hangs rectangles below it, adds
 * components and then reads corners or quads. Both readers use the screen size stored by the
 * constructor.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/SceneManager.h"
#include "platform/services/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/World.h"

namespace ys::test {

/// A World with a screen of a chosen size and helpers to build and read UI trees.
class UiWorld {
  public:
    UiWorld(int width, int height) {
        world.assets().setRoot(YEARSHOT_FIXTURES "/ui");
        Device::of(world).setScreenSize(width, height);
        // Must equal the size given to the device, because corners() and quads() work from this
        // copy.
        screen = Vec2(static_cast<float>(width), static_cast<float>(height));
    }

    SceneObject& canvas(const std::string& name = "Canvas") {
        SceneObject& o = world.createObject(name);
        o.addComponent<Canvas>();
        return o;
    }

    struct RectSpec {
        Vec2 anchorMin{0.5f};
        Vec2 anchorMax{0.5f};
        Vec2 pivot{0.5f};
        Vec2 sizeDelta{100.0f};
        Vec2 position{0.0f};
    };

    SceneObject& rect(SceneObject& parent, const std::string& name, const RectSpec& layout) {
        SceneObject& o = world.createObject(name, &parent);
        auto& r = o.addComponent<UiRect>();
        r.anchorMin = layout.anchorMin;
        r.anchorMax = layout.anchorMax;
        r.pivot = layout.pivot;
        r.sizeDelta = layout.sizeDelta;
        r.setAnchoredPosition(layout.position);
        return o;
    }

    /// Screen corners: top-left, top-right, bottom-right, bottom-left.
    std::array<Vec2, 4> corners(const SceneObject& object) {
        auto c = UiSystem::of(world).screenCorners(world, object, screen);
        // An object without screen corners fails the test but does not stop it; the caller goes on
        // with four zero corners.
        EXPECT_TRUE(c.has_value()) << object.name() << " is not on a screen canvas";
        return c.value_or(std::array<Vec2, 4>{});
    }

    std::vector<UiQuad> quads() {
        std::vector<UiQuad> out;
        collectUiQuads(world, static_cast<int>(screen.x), static_cast<int>(screen.y), out);
        return out;
    }

    World world;
    Vec2 screen{0.0f};
};

/// Smallest box holding a quad's corners (x, y).
struct Box {
    Vec2 min;
    Vec2 max;
};
inline Box boundsOf(const std::array<Vec3, 4>& corners) {
    // Starts from a corner, because starting from zero would stretch the box to the origin. The
    // conversion to Vec2 drops z.
    Box b{Vec2(corners[0]), Vec2(corners[0])};
    for (const Vec3& c : corners) {
        b.min = glm::min(b.min, Vec2(c));
        b.max = glm::max(b.max, Vec2(c));
    }
    return b;
}

}  // namespace ys::test
