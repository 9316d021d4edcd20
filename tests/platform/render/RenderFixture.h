#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"
#include "platform/world/World.h"

namespace ys::test {

/// A World drawn offscreen at a small portrait size, with a camera at the origin looking
/// along +z and a plain clear colour. Skips the test when no GL ES 3 context can be made.
class RenderFixture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 320;
    static constexpr Color kClear{0.2f, 0.4f, 0.6f, 1.0f};

    void SetUp() override {
        WindowOptions options;
        options.offscreen = true;
        options.width = kWidth;
        options.height = kHeight;
        window = Window::open(options);
        if (!window) GTEST_SKIP() << "no offscreen GL ES 3 context here";
        renderer = &world.addSystem<Renderer>(world);
        renderer->setViewportSize(kWidth, kHeight);
        SceneObject& eye = world.createObject("Camera");
        camera = &eye.addComponent<Camera>();
        camera->clearColor = kClear;
        camera->setPixelSize(kWidth, kHeight);
    }

    void TearDown() override {
        // The renderer's GL objects go while the context is still current.
        world.destroySceneObjects();
    }

    MeshRenderer& shape(MeshKind kind, const Vec3& position, const Color& color,
                        const Vec3& size = Vec3(1.0f)) {
        SceneObject& o = world.createObject("Shape");
        o.transform().setPosition(position);
        auto& filter = o.addComponent<MeshFilter>();
        filter.kind = kind;
        filter.size = size;
        auto& r = o.addComponent<MeshRenderer>();
        r.setColor(color);
        // Unlit, so a pixel shows the colour as given.
        r.material().lit = false;
        return r;
    }

    Image frame() {
        renderer->draw(world);
        return renderer->readPixels();
    }

    /// Mean column of the pixels close to `color`, or -1 when there are none.
    static double meanColumnOf(const Image& image, const Color& color) {
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (glm::length(Vec3(image.pixel(x, y)) - Vec3(color)) < 0.2f) {
                    sum += x;
                    ++count;
                }
        return count > 0 ? sum / count : -1.0;
    }

    // Declared first so it is destroyed last: the World (and its Renderer) needs the context.
    std::unique_ptr<Window> window;
    World world;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
};

}  // namespace ys::test
