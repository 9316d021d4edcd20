// The scene handed to the GL in parts while a frame is drawn, so a rasteriser on the CPU shades
// one part while the next is set up: the picture must not change by it.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <iterator>

#include "RenderFixture.h"
#include "platform/render/RenderQuality.h"

namespace ys {
namespace {

using test::RenderFixture;

constexpr MeshKind kShapeKinds[] = {MeshKind::Box,     MeshKind::Sphere, MeshKind::Cylinder,
                                    MeshKind::Capsule, MeshKind::Cone,   MeshKind::Plane};

class FlushGL : public RenderFixture {
  protected:
    /// Six kinds of shape, each a batch of its own, overlapping one another so that the order
    /// the parts are shaded in shows; one of each kind is half see-through.
    void overlappingShapes() {
        const MeshKind kinds[] = {MeshKind::Box,     MeshKind::Sphere, MeshKind::Cylinder,
                                  MeshKind::Capsule, MeshKind::Cone,   MeshKind::Plane};
        float x = -1.5f;
        for (const MeshKind kind : kinds) {
            shape(kind, {x, 0.0f, 6.0f}, Color(0.9f, 0.3f + x * 0.1f, 0.2f, 1.0f), Vec3(1.4f));
            shape(kind, {x + 0.3f, 0.4f, 5.5f}, Color(0.1f, 0.5f, 0.9f, 0.5f), Vec3(1.0f));
            x += 0.6f;
        }
    }
};

TEST_F(FlushGL, ASceneHandedOverInPartsLooksTheSameAsOneDrawnWhole) {
    overlappingShapes();
    for (const RenderQuality tier : {RenderQuality::Low, RenderQuality::High}) {
        renderer->setQuality(tier);
        renderer->setFlushEvery(0);
        const Image whole = frame();
        EXPECT_EQ(renderer->stats().flushes, 0);
        renderer->setFlushEvery(2);
        const Image parts = frame();
        EXPECT_GE(renderer->stats().flushes, 3) << "six opaque batches, two at a time";
        EXPECT_TRUE(parts.rgba == whole.rgba) << (tier == RenderQuality::Low ? "low" : "high");
    }
}

TEST_F(FlushGL, OnlyARasteriserOnTheCpuIsHandedTheSceneInParts) {
    // Twelve batches, more than the default interval: each kind of shape lit and unlit.
    overlappingShapes();
    for (const MeshKind kind : kShapeKinds)
        shape(kind, {0.0f, -1.0f, 7.0f}, Color(0.5f), Vec3(0.5f)).material().lit = true;
    ASSERT_GT(2 * std::size(kShapeKinds), static_cast<std::size_t>(Renderer::kCpuFlushEvery));
    frame();
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool cpu = name != nullptr && rasterisesOnCpu(name);
    EXPECT_EQ(renderer->stats().flushes > 0, cpu) << (name != nullptr ? name : "no renderer string");
}

}  // namespace
}  // namespace ys
